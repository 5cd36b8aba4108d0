#pragma once

#include "picture/Picture.h"

#include <optional>

class QByteArray;

/// The bytes a BMP file begins with that RunLengthBmpCanvas reads: the file header, then the fields of
/// an info header up to its compression.
constexpr qint64 kRunLengthBmpHeadBytes = 14 + 20;

/// The picture for Qt's BMP reader to decode the run-length codes (4 or 8 bits a pixel) of the BMP file
/// that begins with `head` into, every pixel palette entry 0; nothing for any other content.
///
/// The reader writes only the pixels the codes give: those that delta, end-of-line and early
/// end-of-bitmap codes pass over keep whatever the memory held. It decodes into a picture handed to it
/// when that picture has the size and format it would make itself (Format_Indexed8, as many rows as
/// the height declares, whichever way they are stored), so a picture filled beforehand leaves no pixel
/// to chance.
/// @note A nil picture when the picture is larger than any picture may be: the file must then not be
///       decoded, since the reader would make its own, unfilled one.
/// @throws std::bad_alloc when the memory cannot hold the picture.
std::optional<Picture> RunLengthBmpCanvas(const QByteArray &head);
