#pragma once

#include "PictureType.h"

#include <QString>

#include <functional>

/// @brief What one work window asks of another. The windows do not know each other: the top of the
///        program, which knows every window, installs each link at start-up; a link not installed (a
///        test of one window alone) does nothing.
namespace WindowLinks {

/// Opens the depth-map anaglyph window (or brings it forward) and gives it a depth map, the picture it
/// belongs to and the name to save under: the single-image window's hand-over of its painted depth.
using DepthmapHandOver = std::function<void(const Picture &depth, const Picture &picture, const QString &name)>;

void SetDepthmapHandOver(DepthmapHandOver handOver);
void HandToDepthmapWindow(const Picture &depth, const Picture &picture, const QString &name);

} // namespace WindowLinks
