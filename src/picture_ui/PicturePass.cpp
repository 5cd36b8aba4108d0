/*
 * Sends each pass through one replaceable runner shared by the whole program.
 */
#include "PicturePass.h"

namespace PicturePass {

namespace {

Runner &InPlace()
{
    static Runner runner = [](const char *, const std::function<void()> &pass) { pass(); };
    return runner;
}

} // namespace

// An empty `runner` would make the next RunErased throw std::bad_function_call.
Runner SetRunner(Runner runner)
{
    return std::exchange(InPlace(), std::move(runner));
}

void RunErased(const char *name, const std::function<void()> &pass)
{
    InPlace()(name, pass);
}

} // namespace PicturePass
