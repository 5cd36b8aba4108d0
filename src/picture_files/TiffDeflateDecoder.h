#pragma once

#include "TiffLayout.h"

#include <tiffio.h>

struct libdeflate_decompressor;

/// @brief Decodes the Deflate strips and tiles of a TIFF file's first page into every byte libtiff's
///        decode gives, or tells that their data does not fill them.
/// @note libtiff decodes a whole Deflate strip or tile through libdeflate and takes its "insufficient
///       space" for success: data that holds more than the strip or tile stops where the next stored
///       block or match would pass its end, and what lies beyond stays as memory held it. Such data
///       (a last strip written with all of RowsPerStrip's rows, as some writers do) holds every byte
///       the strip has, so libtiff decodes it again through zlib's inflate, which writes up to the end
///       and fails where the data ends first. Where nothing but the order of bits and bytes and
///       horizontal differencing lie between the inflated bytes and the strip, libdeflate's decode is
///       the strip: libtiff's would only repeat it.
class TiffDeflateDecoder
{
public:
    TiffDeflateDecoder(TIFF *tiff, const TiffLayout &layout);
    ~TiffDeflateDecoder();

    TiffDeflateDecoder(const TiffDeflateDecoder &) = delete;
    TiffDeflateDecoder &operator=(const TiffDeflateDecoder &) = delete;

    /// Decodes strip or tile `index` from its `size` compressed bytes at `data` into `out`, of `wanted`
    /// bytes, as libtiff does; false where the data does not fill every byte or does not decode.
    /// `data` is altered while it decodes and holds the same bytes again when it returns. Where libtiff
    /// decodes it again, the handle's Deflate subcodec is changed for the call: one call at a time.
    bool Decode(uint32_t index, uchar *data, qint64 size, uchar *out, qint64 wanted);

private:
    /// What libtiff does to the inflated bytes of a strip or tile: swaps their byte order, then adds
    /// each sample to the one before it in its row. False where libtiff would refuse the size.
    bool Finish(uchar *out, qint64 wanted) const;

    TIFF *myTiff;
    libdeflate_decompressor *myDecompressor;
    bool myOwnDecode = false; ///< libdeflate's decode, finished here, is the strip: libtiff's is not needed
    bool myReversed = false;  ///< FillOrder 2: libtiff reverses the bits of each compressed byte first
    int mySwappedBytes = 0;   ///< samples of this many bytes are swapped; 0 for none
    int myDifferenced = 0;    ///< samples of this many bytes are horizontally differenced; 0 for none
    int myStride = 1;         ///< the samples from one to the one it is differenced from
    qint64 myRowBytes = 0;
};
