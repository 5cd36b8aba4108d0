#pragma once

#include "picture/Picture.h"

#include <QImage>
#include <QSize>

#include <optional>

class QIODevice;

/// @brief What a PNG file's header declares: its size, and the format its decode gives, or one that
///        takes at least as much memory.
struct PngDeclaration
{
    QSize size;
    QImage::Format format = QImage::Format_RGB32;
};

/// What the PNG file at `device`'s position declares: its header chunk, and whether a key colour may
/// come before its pixel data, from a walk over the chunk heads up to there that reads a bounded
/// number of bytes. nullopt for a header that makes no sense, or a chunk before the pixel data that
/// cannot be true (see PngChunkStream) or that the decode refuses by its type alone (a critical chunk
/// other than the palette). Leaves the device where it was.
std::optional<PngDeclaration> DeclaredPng(QIODevice &device);

/// Decodes the PNG file at `file`'s position through libpng, into the format Qt's reader gave each
/// layout: Mono or Indexed8 with its colour table for palettes and grey of fewer than 8 bits, or of 8
/// bits with a key colour; Grayscale8; Grayscale16; RGBX64 or RGBA64 for 16 bits of colour, or grey
/// with a key colour; RGB32 or ARGB32 for 8 bits of colour. The text, the density, the offset and the
/// colour space come as Qt's reader gave them too. The format is the one libpng's output has once its
/// transformations are set, never one a chunk libpng may cancel declares: a key colour libpng drops
/// leaves the picture opaque. Only tEXt, zTXt and iTXt chunks give texts; a critical chunk libpng does
/// not know refuses the file, wherever it stands. What the pixel data holds after the last row is not
/// inflated, only checked against its checksums, and pixel data after other chunks past the picture is
/// passed over so too, at any size, without a copy. Nil for a file that does not decode whole (its data
/// ends before its last pixel, a chunk before it cannot be true, libpng refuses it), or whose picture
/// takes more than `mostBytes` (see DecodeBytes).
/// @throws std::bad_alloc where the picture, or what it is read through, cannot be had.
Picture DecodePng(QIODevice &file, qint64 mostBytes);
