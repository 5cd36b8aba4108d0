#pragma once

#include <QImage>

/// @brief A picture is a QImage passed by value: Qt shares the pixels and copies on write, so an
///        operation can never paint over its caller's picture. "Nil" is a null QImage.
/// @note The working kind is Format_RGB32; a picture with an alpha channel is Format_ARGB32. The
///       operations on pictures live in the picture library; this is only the value every layer holds.
using Picture = QImage;

constexpr int kMaxPictureSide = 32767;
