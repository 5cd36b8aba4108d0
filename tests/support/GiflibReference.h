#pragma once

// The GIF decoder's reference: giflib, which the program read GIF files with before, decoding the same
// LZW data row by row. Header-only; its users link giflib.

#include <QBuffer>
#include <QByteArray>

#include "picture_files/ChunkedReader.h"
#include "picture_files/GifLzw.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

/// @brief Rows of colour indices a decoder gave, up to the first it could not give.
struct GifIndexRows
{
    std::vector<std::vector<uchar>> rows;
    bool whole = false; ///< every row asked for was given

    bool operator==(const GifIndexRows &) const = default;
};

namespace giflib_reference {

struct Source
{
    QByteArray bytes;
    qsizetype at = 0;
};

/// Reads all `count` bytes or none, as giflib asks of its reader.
inline int Read(GifFileType *gif, GifByteType *into, int count)
{
    Source &source = *static_cast<Source *>(gif->UserData);
    if (count > source.bytes.size() - source.at)
        return 0;
    std::memcpy(into, source.bytes.constData() + source.at, std::size_t(count));
    source.at += count;
    return count;
}

struct Close
{
    void operator()(GifFileType *gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

} // namespace giflib_reference

/// The rows of `width` colour indices (1 to 65535) that giflib decodes of `data`, a picture's LZW data
/// from its minimum code size `minimumCodeSize` (2 to 8) on, in sub-blocks: up to `rows` rows (fewer
/// than 65535), as it decodes them behind a screen and an image descriptor naming one row more, so that
/// it never reads on to the data's terminator.
inline GifIndexRows GiflibRows(const QByteArray &data, int minimumCodeSize, int width, int rows)
{
    const auto little16 = [](int value) {
        const char bytes[] = {char(value & 0xFF), char(value >> 8)};
        return QByteArray(bytes, 2);
    };
    const QByteArray size = little16(width) + little16(rows + 1);
    // The screen, without colours; then an image descriptor at (0, 0) of the same size, and the data.
    const QByteArray head =
        "GIF89a" + size + QByteArray(3, '\0') + '\x2C' + QByteArray(4, '\0') + size + '\0' + char(minimumCodeSize);
    giflib_reference::Source source{head + data};
    GifIndexRows decoded;
    int error = 0;
    const std::unique_ptr<GifFileType, giflib_reference::Close> gif(DGifOpen(&source, giflib_reference::Read, &error));
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (!gif || DGifGetRecordType(gif.get(), &record) == GIF_ERROR || DGifGetImageDesc(gif.get()) == GIF_ERROR)
        return decoded;
    std::vector<uchar> row(static_cast<std::size_t>(width));
    for (int y = 0; y < rows; ++y) {
        if (DGifGetLine(gif.get(), row.data(), width) == GIF_ERROR)
            return decoded;
        decoded.rows.push_back(row);
    }
    decoded.whole = true;
    return decoded;
}

/// The rows the program's own decoder gives of the same data, as GiflibRows asks for them.
inline GifIndexRows GifLzwRows(const QByteArray &data, int minimumCodeSize, int width, int rows)
{
    QBuffer device;
    device.setData(data);
    device.open(QIODevice::ReadOnly);
    ChunkedReader reader(device);
    GifLzw lzw(reader, minimumCodeSize);
    GifIndexRows decoded;
    std::vector<uchar> row(static_cast<std::size_t>(width));
    for (int y = 0; y < rows; ++y) {
        if (!lzw.Pixels(row.data(), width))
            return decoded;
        decoded.rows.push_back(row);
    }
    decoded.whole = true;
    return decoded;
}
