#pragma once

#include <QByteArrayView>

#include <tiffio.h>

#include <memory>

struct libdeflate_decompressor;

/// @brief Tells whether a strip or tile decodes into every byte it is asked for, where libtiff would
///        report success either way.
/// @note libtiff decodes a whole Deflate strip or tile through libdeflate, and takes its "insufficient
///       space" for success: data that holds more than the strip or tile stops where the next block or
///       match would pass its end, and what lies beyond stays as memory held it (the whole strip for a
///       block stored as it is). Every other compression this reader opens says when it writes less.
class BlockDecodeCheck
{
public:
    explicit BlockDecodeCheck(uint16_t compression);
    ~BlockDecodeCheck();

    BlockDecodeCheck(const BlockDecodeCheck &) = delete;
    BlockDecodeCheck &operator=(const BlockDecodeCheck &) = delete;

    /// Whether `data`, a strip's or tile's compressed bytes, decodes into exactly `wanted` bytes. Uses
    /// `out`, of `wanted` bytes, as its scratch: the decode that follows writes it again.
    bool FillsBlock(QByteArrayView data, uchar *out, qint64 wanted) const;

private:
    bool myDeflate = false;
    libdeflate_decompressor *myDecompressor = nullptr; ///< null for other compressions, or when none could be made
};
