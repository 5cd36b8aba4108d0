#include "TiffCodecCheck.h"

#include <libdeflate.h>

BlockDecodeCheck::BlockDecodeCheck(uint16_t compression)
{
    myDeflate = compression == COMPRESSION_DEFLATE || compression == COMPRESSION_ADOBE_DEFLATE;
    if (myDeflate)
        myDecompressor = libdeflate_alloc_decompressor();
}

BlockDecodeCheck::~BlockDecodeCheck()
{
    libdeflate_free_decompressor(myDecompressor);
}

bool BlockDecodeCheck::FillsBlock(QByteArrayView data, uchar *out, qint64 wanted) const
{
    if (!myDeflate)
        return true;
    if (!myDecompressor)
        return false;
    // Decoded whole by libdeflate, as libtiff's own decode does: a streaming inflate that only counted
    // would take several times as long.
    std::size_t written = 0;
    return libdeflate_zlib_decompress(myDecompressor, data.data(), std::size_t(data.size()), out, std::size_t(wanted),
                                      &written) == LIBDEFLATE_SUCCESS &&
           qint64(written) == wanted;
}
