#include "TiffDeflateDecoder.h"

#include <libdeflate.h>

#include <cstddef>

namespace {

/// Adds each sample of the `count` samples of a row to the one `stride` before it, modulo its size, as
/// libtiff's horizontal predictor does.
template <class Sample> void Accumulate(uchar *row, qint64 count, int stride)
{
    Sample *samples = reinterpret_cast<Sample *>(row);
    for (qint64 at = stride; at < count; ++at)
        samples[at] = Sample(samples[at] + samples[at - stride]);
}

/// Accumulate for 8-bit samples of three or four a pixel, each kept in its own sum as libtiff does:
/// the sums stay in registers rather than being read back from the row.
template <int kStride> void AccumulatePixels(uchar *row, qint64 count)
{
    uchar sums[kStride];
    for (int sample = 0; sample < kStride; ++sample)
        sums[sample] = row[sample];
    for (qint64 at = kStride; at + kStride <= count; at += kStride)
        for (int sample = 0; sample < kStride; ++sample)
            row[at + sample] = sums[sample] = uchar(sums[sample] + row[at + sample]);
}

} // namespace

TiffDeflateDecoder::TiffDeflateDecoder(TIFF *tiff, const TiffLayout &layout)
    : myTiff(tiff), myDecompressor(libdeflate_alloc_decompressor())
{
    uint16_t fillOrder = FILLORDER_MSB2LSB;
    uint16_t predictor = PREDICTOR_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_FILLORDER, &fillOrder);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PREDICTOR, &predictor);
    myReversed = fillOrder == FILLORDER_LSB2MSB;
    const int bits = layout.bits;
    // libtiff swaps 16-bit samples and 32-bit floating-point ones after the decode, or before adding
    // them up where they are differenced; the reader takes no other samples wider than a byte.
    const bool swapKnown = bits <= 8 || bits == 16 || (bits == 32 && layout.floating);
    mySwappedBytes = TIFFIsByteSwapped(tiff) && bits > 8 ? bits / 8 : 0;
    if (predictor == PREDICTOR_HORIZONTAL && (bits == 8 || bits == 16 || bits == 32) && !SampleBlocks(layout)) {
        myDifferenced = bits / 8;
        myStride = layout.separate ? 1 : layout.samples;
        myRowBytes = layout.rowBytes;
    }
    myOwnDecode = swapKnown && (predictor == PREDICTOR_NONE || myDifferenced != 0);
}

TiffDeflateDecoder::~TiffDeflateDecoder()
{
    libdeflate_free_decompressor(myDecompressor);
}

bool TiffDeflateDecoder::Decode(uint32_t index, uchar *data, qint64 size, uchar *out, qint64 wanted)
{
    if (!myDecompressor)
        return false;
    if (myReversed)
        TIFFReverseBits(data, size);
    // Without a count of the bytes written, libdeflate reports data that ends early as such.
    const libdeflate_result result =
        libdeflate_zlib_decompress(myDecompressor, data, std::size_t(size), out, std::size_t(wanted), nullptr);
    if (myReversed)
        TIFFReverseBits(data, size);
    if (result == LIBDEFLATE_SUCCESS && myOwnDecode)
        return Finish(out, wanted);
    if (result != LIBDEFLATE_SUCCESS && result != LIBDEFLATE_INSUFFICIENT_SPACE)
        return false;
    // libtiff's own inflate through zlib fills the strip to its last byte, or reports that it cannot.
    int subcodec = DEFLATE_SUBCODEC_LIBDEFLATE;
    const bool byZlib = result == LIBDEFLATE_INSUFFICIENT_SPACE;
    if (byZlib) {
        TIFFGetField(myTiff, TIFFTAG_DEFLATE_SUBCODEC, &subcodec);
        TIFFSetField(myTiff, TIFFTAG_DEFLATE_SUBCODEC, DEFLATE_SUBCODEC_ZLIB);
    }
    const bool decoded = TIFFReadFromUserBuffer(myTiff, index, data, tmsize_t(size), out, tmsize_t(wanted));
    if (byZlib)
        TIFFSetField(myTiff, TIFFTAG_DEFLATE_SUBCODEC, subcodec);
    return decoded;
}

bool TiffDeflateDecoder::Finish(uchar *out, qint64 wanted) const
{
    if (mySwappedBytes == 2)
        TIFFSwabArrayOfShort(reinterpret_cast<uint16_t *>(out), tmsize_t(wanted / 2));
    else if (mySwappedBytes == 4)
        TIFFSwabArrayOfLong(reinterpret_cast<uint32_t *>(out), tmsize_t(wanted / 4));
    if (myDifferenced == 0)
        return true;
    if (myRowBytes <= 0 || wanted % myRowBytes != 0 || myRowBytes % (qint64(myDifferenced) * myStride) != 0)
        return false;
    const qint64 count = myRowBytes / myDifferenced;
    for (uchar *row = out; row < out + wanted; row += myRowBytes) {
        if (myDifferenced == 1 && myStride == 3)
            AccumulatePixels<3>(row, count);
        else if (myDifferenced == 1 && myStride == 4)
            AccumulatePixels<4>(row, count);
        else if (myDifferenced == 1)
            Accumulate<uint8_t>(row, count, myStride);
        else if (myDifferenced == 2)
            Accumulate<uint16_t>(row, count, myStride);
        else
            Accumulate<uint32_t>(row, count, myStride);
    }
    return true;
}
