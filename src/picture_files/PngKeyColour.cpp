#include "PngKeyColour.h"

#include <QScopeGuard>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <optional>

namespace {

constexpr qint64 kSignatureBytes = 8;
/// A chunk's length and type before its data, and its checksum after.
constexpr qint64 kChunkHeadBytes = 8;
constexpr qint64 kChunkFrameBytes = kChunkHeadBytes + 4;
/// The key colour of an RGB picture: three 16-bit samples.
constexpr qint64 kKeyBytes = 6;
/// The PNG format bounds a chunk's length so.
constexpr quint32 kLongestChunk = 0x7FFFFFFF;

/// @brief What the walk of a PNG file's chunks reads of one chunk.
struct ChunkSeen
{
    quint32 length = 0;
    QByteArray type;
    /// The first bytes of its data: where the chunk is an IHDR, the bit depth and the colour type.
    QByteArray data;
    bool wholeKey = false; ///< a tRNS chunk of an RGB picture's size, its checksum right
};

/// The chunk that begins `at` bytes into `file`; none where the file ends in its head or its length
/// passes the bound.
std::optional<ChunkSeen> ChunkAt(QIODevice &file, qint64 at)
{
    if (!file.seek(at))
        return std::nullopt;
    const QByteArray bytes = file.read(kChunkFrameBytes + kKeyBytes);
    if (bytes.size() < kChunkHeadBytes)
        return std::nullopt;
    ChunkSeen chunk;
    chunk.length = qFromBigEndian<quint32>(bytes.constData());
    if (chunk.length > kLongestChunk)
        return std::nullopt;
    chunk.type = bytes.sliced(4, 4);
    chunk.data = bytes.sliced(kChunkHeadBytes);
    if (chunk.type == "tRNS" && chunk.length == kKeyBytes && bytes.size() == kChunkFrameBytes + kKeyBytes) {
        const auto checked = reinterpret_cast<const Bytef *>(bytes.constData() + 4);
        chunk.wholeKey = crc32(0, checked, uInt(4 + kKeyBytes)) ==
                         qFromBigEndian<quint32>(bytes.constData() + kChunkHeadBytes + kKeyBytes);
    }
    return chunk;
}

/// A private chunk as long as a whole tRNS chunk of an RGB picture: ancillary, of a type no reader
/// knows, so readers pass over it without a word.
QByteArray PassedOverChunk()
{
    QByteArray chunk(kChunkFrameBytes + kKeyBytes, '\0');
    qToBigEndian(quint32(kKeyBytes), chunk.data());
    chunk.replace(4, 4, "keYs");
    const auto checked = reinterpret_cast<const Bytef *>(chunk.constData() + 4);
    qToBigEndian(quint32(crc32(0, checked, uInt(4 + kKeyBytes))), chunk.data() + kChunkHeadBytes + kKeyBytes);
    return chunk;
}

} // namespace

PngKeyHiddenView::PngKeyHiddenView(QIODevice &file)
    : AlteredFileView(file), myNextChunk(kSignatureBytes), myLastChunk(0), myHiddenChunk(-1), myWalkEnded(false)
{}

void PngKeyHiddenView::Alter(char *data, qint64 at, qint64 read)
{
    // Chunks before the last one the walk saw end before that one: unless the read goes back past it,
    // no other chunk it has seen reaches the bytes read. A read that goes back walks again from the start.
    if (at < myLastChunk) {
        myNextChunk = kSignatureBytes;
        myLastChunk = 0;
        myHiddenChunk = -1;
        myWalkEnded = false;
    }
    if (myHiddenChunk >= 0)
        HideChunk(myHiddenChunk, data, at, read);
    while (!myWalkEnded && myNextChunk < at + read) {
        const std::optional<ChunkSeen> chunk = ChunkAt(File(), Origin() + myNextChunk);
        if (!chunk || chunk->type == "IDAT") {
            myWalkEnded = true;
            break;
        }
        myLastChunk = myNextChunk;
        if (chunk->wholeKey) {
            myHiddenChunk = myNextChunk;
            HideChunk(myHiddenChunk, data, at, read);
        }
        myNextChunk += kChunkFrameBytes + chunk->length;
    }
}

void PngKeyHiddenView::HideChunk(qint64 chunk, char *data, qint64 at, qint64 count) const
{
    static const QByteArray passedOver = PassedOverChunk();
    const qint64 from = std::max(chunk, at);
    const qint64 to = std::min(chunk + passedOver.size(), at + count);
    for (qint64 i = from; i < to; ++i)
        data[i - at] = passedOver[i - chunk];
}

PngKeyColour::PngKeyColour(QIODevice &file) : myFile(file)
{
    const qint64 start = file.pos();
    const auto restore = qScopeGuard([&file, start] { file.seek(start); });
    const std::optional<ChunkSeen> header = ChunkAt(file, start + kSignatureBytes);
    constexpr char kDepth = 16;
    constexpr char kRgb = 2;
    if (!header || header->type != "IHDR" || header->length != 13 || header->data.size() < 10 ||
        header->data[8] != kDepth || header->data[9] != kRgb)
        return;
    qint64 at = kSignatureBytes + kChunkFrameBytes + header->length;
    for (;;) {
        const std::optional<ChunkSeen> chunk = ChunkAt(file, start + at);
        if (!chunk || chunk->type == "IDAT")
            return;
        if (chunk->wholeKey) {
            for (int channel = 0; channel < 3; ++channel)
                myKey[channel] = qFromBigEndian<quint16>(chunk->data.constData() + 2 * channel);
            break;
        }
        at += kChunkFrameBytes + chunk->length;
    }
    file.seek(start);
    myView = std::make_unique<PngKeyHiddenView>(file);
}

PngKeyColour::~PngKeyColour() = default;

QIODevice &PngKeyColour::Device()
{
    return myView ? *myView : myFile;
}

void PngKeyColour::MakeKeyTransparent(Picture &picture) const
{
    if (!myView || picture.format() != QImage::Format_RGBX64)
        return;
    // Opaque RGB, every alpha at its most: the same pixels with alpha.
    picture.reinterpretAsFormat(QImage::Format_RGBA64);
    for (int y = 0; y < picture.height(); ++y) {
        QRgba64 *row = reinterpret_cast<QRgba64 *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (row[x].red() == myKey[0] && row[x].green() == myKey[1] && row[x].blue() == myKey[2])
                row[x].setAlpha(0);
        }
    }
}
