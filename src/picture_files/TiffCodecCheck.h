#pragma once

#include "TiffClient.h"

#include <tiffio.h>

/// Whether decoding strip or tile `index` into `wanted` bytes writes every one of them, where libtiff
/// would report success either way. libtiff decodes a whole Deflate strip or tile through libdeflate,
/// and takes its "insufficient space" for success: data that holds more than the strip or tile stops
/// where the next block or match would pass its end, and what lies beyond stays as memory held it (the
/// whole strip for a block stored as it is). Reads the strip's or tile's data from `read` a window at a
/// time; true for every other compression, whose decoders say when they write less.
bool DecodeWritesWholeBlock(TIFF *tiff, TiffRead &read, uint32_t index, qint64 wanted);
