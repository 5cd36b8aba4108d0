#pragma once

#include "BandStream.h"
#include "picture/Picture.h"

#include <QByteArray>

/// How hard the deflate stage of a PNG file works.
enum class PngCompression
{
    /// libdeflate's level 5: within 2 % of the size of zlib's level 5, which Qt's writer was set to
    /// before (smaller on most photographs), in a third of its time.
    Standard,
    /// libdeflate's level 1, for files that only the program reads back soon (the single-image undo file).
    Fast,
};

/// The bytes of a PNG file holding `picture`, written as Qt's writer writes it: 8-bit RGB (colour type 2)
/// for a Format_RGB32 picture, 8-bit RGBA (colour type 6) for Format_ARGB32; a picture of any other
/// format is first made one of these two (see AsRgb32), which keeps its pixels as the program reads
/// them. The chunks are Qt's: the colour profile (iCCP), the resolution (pHYs), the text (tEXt, or iTXt
/// for text beyond Latin-1). Each row is filtered by libpng's default rule (the filter whose bytes, read
/// as signed, sum smallest).
///
/// The rows are cut into bands of about a megabyte of filtered rows, a count that depends on the picture
/// alone, so that the file's bytes are the same on every machine. The bands are filtered and deflated at
/// once on as many threads as the work pool has (the calling one among them), which leaves the window's
/// thread the core the program keeps out of the pool (see WorkPool). Each band is deflated on its own,
/// referring to nothing before it; each but the last then ends as a full flush ends: its last
/// block is no longer marked final, and an empty stored block brings it to a byte boundary. So the
/// bands join into one zlib stream in one run of IDAT chunks; the last band finishes the stream, and
/// its Adler-32 is combined from the bands'. Every PNG reader decodes the file.
///
/// The file's bytes go to `sink` in order, on the calling thread, each band's as soon as the bands before
/// it have gone (see StreamBands), with at most two bands a thread under way or waiting for their turn.
/// So the encode holds besides the picture about 5 MB a thread at most (a band's filtered rows, its
/// compressor and what it deflates to, and the deflated bands waiting), whatever the picture's size; a
/// picture of another format than the two above also has its 32-bit copy held while the encode lasts.
///
/// False when memory runs out or `sink` refuses bytes: what it was given until then is no whole file.
/// @note Safe to call from several threads at once.
bool EncodePngTo(const Picture &picture, const ByteSink &sink, PngCompression compression = PngCompression::Standard);

/// The file EncodePngTo gives, in one array, for callers that want it whole in memory: the same bands
/// handed on in the same order, but all of them encoded at once first, so that the array is made at its
/// size at once; the bands and the file are then held together. Nothing (an empty array) when memory runs
/// out.
/// @note Safe to call from several threads at once.
QByteArray EncodePng(const Picture &picture, PngCompression compression = PngCompression::Standard);

/// EncodePng with the rows cut into `bandCount` bands (at most one a row) whatever the picture's size.
/// EncodePng chooses the count from the size; this lets a test join bands of small pictures.
QByteArray EncodePngInBands(const Picture &picture, PngCompression compression, int bandCount);

/// The picture kit's PNG encoder: the bytes of a PNG file holding `picture`, as EncodePng writes it; empty
/// when it cannot be encoded, or while a test makes the kit's PNG encoding fail (kKitPngEncoding).
QByteArray PictureToPNGStringMBS(const Picture &picture);
