#pragma once

#include "app/PictureType.h"

#include <optional>

/// Makes a new plain 32-bit picture, filled opaque white.
/// @throws OutOfBoundsException for a side outside 1..32767 or a failed allocation.
Picture NewPicture(int width, int height);

/// Makes a new plain 32-bit picture whose pixels the caller is about to write, every one of them: the
/// same as NewPicture without the white fill, which would be a wasted pass over memory. Where any pixel
/// may be left uncovered, use NewPicture.
/// @throws OutOfBoundsException as NewPicture.
Picture NewPictureToOverwrite(int width, int height);

/// Test switch: from now on NewPictureToOverwrite fills its pictures with `fill` (nothing: no fill), so
/// that a test can tell a pixel its caller forgot to write from one it wrote.
void SetFillOfPicturesToOverwrite(std::optional<QRgb> fill);

/// Makes a new picture with an alpha channel, fully transparent.
/// @throws OutOfBoundsException as NewPicture.
Picture NewAlphaPicture(int width, int height);

/// Throws NilObjectException when `picture` is nil; `what` names it in the message.
void RequirePicture(const Picture &picture, const char *what);
