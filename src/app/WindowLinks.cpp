/*
 * Stores one callback and forwards a depth map to it, replacing any callback set before.
 */
#include "WindowLinks.h"

#include <utility>

namespace WindowLinks {

namespace {

DepthmapHandOver &InstalledHandOver()
{
    static DepthmapHandOver handOver;
    return handOver;
}

} // namespace

void SetDepthmapHandOver(DepthmapHandOver handOver)
{
    InstalledHandOver() = std::move(handOver);
}

void HandToDepthmapWindow(const Picture &depth, const Picture &picture, const QString &name)
{
    // An empty std::function tests false here; calling it would throw std::bad_function_call.
    if (const DepthmapHandOver &handOver = InstalledHandOver())
        handOver(depth, picture, name);
}

} // namespace WindowLinks
