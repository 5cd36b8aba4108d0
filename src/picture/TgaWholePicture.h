#pragma once

#include <QtGlobal>

class QIODevice;

/// True unless the TGA file that `device` holds from `start` (of `fileSize` bytes from there) ends its
/// pixel data before its last pixel; HoldsWholePicture's walk for a file read as TGA. Leaves the
/// device's position wherever its reads end.
///
/// Qt's reader of this version reads uncompressed true-colour files only (image type 2, 16, 24 or 32
/// bits a pixel) that end with the 26-byte TGA 2.0 footer, and gives every pixel it cannot read as 0;
/// it refuses everything else itself, so anything else gives true. The walk follows the file as that
/// reader reads it:
/// - it finds the pixels after the header at twice the length of the image ID and colour map, which it
///   counts as the colour map's entries times the 16-bit value at its depth field, in bytes;
/// - the pixels must end before the footer, and before the extension area and the developer directory
///   that the footer places after their start; those two must lie within the file, before the footer.
bool TgaHoldsWholePicture(QIODevice &device, qint64 start, qint64 fileSize);
