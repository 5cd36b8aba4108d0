#pragma once

#include "Picture.h"

#include <functional>

/// @brief Plumbing shared by the scanline loops of the picture operations.
/// @note Loops read pixels as QRgb words (0xAARRGGBB in a native 32-bit integer), never as bytes, so
///       byte order does not matter.

/// The picture itself when its rows are QRgb words (RGB32 or ARGB32), otherwise a converted copy.
/// Premultiplied and other formats become ARGB32 when they carry alpha, else RGB32.
Picture AsRgb32(const Picture &picture);

/// First pixel of row y of a picture whose rows are QRgb words; the picture is not detached.
inline const QRgb *ConstRow(const Picture &picture, int y)
{
    return reinterpret_cast<const QRgb *>(picture.constBits() + qsizetype(y) * picture.bytesPerLine());
}

/// First pixel of row y of a picture the caller owns alone (made by NewPicture, so already detached).
/// Taking rows this way lets several threads write disjoint rows without each detaching the picture.
inline QRgb *Row(uchar *bits, qsizetype bytesPerLine, int y)
{
    return reinterpret_cast<QRgb *>(bits + qsizetype(y) * bytesPerLine);
}

/// Runs work(first, end) over bands that cover the lines 0..count-1 exactly once, each line `across`
/// pixels long: rows of a picture (count = height, across = width) or, for a pass down the columns,
/// its columns (count = width, across = height). Work of a million pixels or more is split over the
/// work pool, the calling thread among its threads; the call returns when all bands are done. `work` must
/// only touch its own lines.
void ForEachBand(int count, int across, const std::function<void(int first, int end)> &work);
