#pragma once

#include "app/PictureType.h"

/// Makes a new plain 32-bit picture, filled opaque white.
/// @throws OutOfBoundsException for a side outside 1..32767 or a failed allocation.
Picture NewPicture(int width, int height);

/// Makes a new picture with an alpha channel, fully transparent.
/// @throws OutOfBoundsException as NewPicture.
Picture NewAlphaPicture(int width, int height);

/// Throws NilObjectException when `picture` is nil; `what` names it in the message.
void RequirePicture(const Picture &picture, const char *what);
