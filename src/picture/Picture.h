#pragma once

#include <QImage>

/// @brief A picture is a QImage passed by value: Qt shares the pixels and copies on write, so an
///        operation can never paint over its caller's picture. "Nil" is a null QImage.
/// @note The working kind is Format_RGB32; a picture with an alpha channel is Format_ARGB32.
using Picture = QImage;

constexpr int kMaxPictureSide = 32767;

/// Makes a new plain 32-bit picture, filled opaque white.
/// @throws OutOfBoundsException for a side outside 1..32767 or a failed allocation.
Picture NewPicture(int width, int height);

/// Makes a new picture with an alpha channel, fully transparent.
/// @throws OutOfBoundsException as NewPicture.
Picture NewAlphaPicture(int width, int height);

/// Throws NilObjectException when `picture` is nil; `what` names it in the message.
void RequirePicture(const Picture &picture, const char *what);
