#include "PngKeyColour.h"

#include <QScopeGuard>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

namespace {

/// A chunk's length and type before its data, and its checksum after.
constexpr qint64 kChunkHeadBytes = 8;
constexpr qint64 kChunkFrameBytes = kChunkHeadBytes + 4;
/// The key colour of an RGB picture: three 16-bit samples.
constexpr qint64 kKeyBytes = 6;
/// What the walk reads of a chunk: its head, and a key's data and checksum.
constexpr qint64 kChunkSeenBytes = kChunkFrameBytes + kKeyBytes;
/// The PNG format bounds a chunk's length so.
constexpr quint32 kLongestChunk = 0x7FFFFFFF;

/// @brief What the walk of a PNG file's chunks reads of one chunk.
struct ChunkSeen
{
    qint64 at = 0; ///< where it begins, from the file's start
    quint32 length = 0;
    std::array<char, 4> type{};
    /// The first bytes of its data, and those after, as many as the file holds of the ten: where the chunk
    /// is an IHDR, the bit depth and the colour type.
    std::array<uchar, kChunkSeenBytes - kChunkHeadBytes> data{};
    qint64 dataSeen = 0;
    bool wholeKey = false; ///< a tRNS chunk of an RGB picture's size, its checksum right

    bool Is(const char *name) const { return std::memcmp(type.data(), name, type.size()) == 0; }
};

/// The walk's next chunk, where it begins within the first `count` of the `held` bytes at `bytes`, read
/// from `at` in the file: `held` is kChunkSeenBytes - 1 more than `count` unless the file ends. The walk
/// goes past the chunk, or ends where the file ends in its head, its length passes the bound, or it is
/// the pixel data.
std::optional<ChunkSeen> NextChunk(PngChunkWalk &walk, const char *bytes, qint64 at, qint64 count, qint64 held)
{
    if (walk.ended || walk.next < at || walk.next >= at + count)
        return std::nullopt;
    const QByteArrayView seen(bytes + (walk.next - at), std::min(held - (walk.next - at), kChunkSeenBytes));
    ChunkSeen chunk;
    chunk.at = walk.next;
    if (seen.size() >= kChunkHeadBytes) {
        chunk.length = qFromBigEndian<quint32>(seen.data());
        std::memcpy(chunk.type.data(), seen.data() + 4, chunk.type.size());
    }
    if (seen.size() < kChunkHeadBytes || chunk.length > kLongestChunk || chunk.Is("IDAT")) {
        walk.ended = true;
        return std::nullopt;
    }
    chunk.dataSeen = seen.size() - kChunkHeadBytes;
    std::memcpy(chunk.data.data(), seen.data() + kChunkHeadBytes, std::size_t(chunk.dataSeen));
    if (chunk.Is("tRNS") && chunk.length == kKeyBytes && seen.size() == kChunkSeenBytes) {
        const auto checked = reinterpret_cast<const Bytef *>(seen.data() + 4);
        chunk.wholeKey = crc32(0, checked, uInt(4 + kKeyBytes)) ==
                         qFromBigEndian<quint32>(seen.data() + kChunkHeadBytes + kKeyBytes);
    }
    walk.last = walk.next;
    walk.next += kChunkFrameBytes + chunk.length;
    return chunk;
}

/// Walks on through the chunks of the PNG file that starts `origin` bytes into `file`, reading a piece
/// at a time from the walk's next chunk, so that the data of a chunk longer than a piece is passed over
/// unread: until the walk ends or reaches `end`, or `enough` is true of a chunk.
template <class Enough> void WalkFile(QIODevice &file, qint64 origin, PngChunkWalk &walk, qint64 end, Enough enough)
{
    if (walk.ended || walk.next >= end)
        return;
    QByteArray piece(AlteredFileView::kPieceBytes + kChunkSeenBytes - 1, Qt::Uninitialized);
    while (!walk.ended && walk.next < end) {
        const qint64 at = walk.next;
        const qint64 held = file.seek(origin + at) ? file.read(piece.data(), piece.size()) : -1;
        if (held <= 0) {
            walk.ended = true;
            return;
        }
        const qint64 count = std::min(held, AlteredFileView::kPieceBytes);
        while (walk.next < end) {
            const std::optional<ChunkSeen> chunk = NextChunk(walk, piece.constData(), at, count, held);
            if (!chunk)
                break;
            if (enough(*chunk))
                return;
        }
    }
}

/// A private chunk as long as a whole tRNS chunk of an RGB picture: ancillary, of a type no reader
/// knows, so readers pass over it without a word.
QByteArray PassedOverChunk()
{
    QByteArray chunk(kChunkSeenBytes, '\0');
    qToBigEndian(quint32(kKeyBytes), chunk.data());
    chunk.replace(4, 4, "keYs");
    const auto checked = reinterpret_cast<const Bytef *>(chunk.constData() + 4);
    qToBigEndian(quint32(crc32(0, checked, uInt(4 + kKeyBytes))), chunk.data() + kChunkHeadBytes + kKeyBytes);
    return chunk;
}

} // namespace

PngKeyHiddenView::PngKeyHiddenView(QIODevice &file, qint64 firstKey)
    : AlteredFileView(file, kChunkSeenBytes - 1), myFirstKey(firstKey), myWalk{firstKey}, myHiddenChunk(-1)
{}

void PngKeyHiddenView::Alter(char *data, qint64 at, qint64 count, qint64 held)
{
    // Chunks before the last one the walk saw end before that one: unless the read goes back past it,
    // no other chunk it has seen reaches the bytes read. A read that goes back walks again from the
    // first key; one that goes forward past chunks the walk has not seen walks over them first.
    if (at < myWalk.last) {
        myWalk = {myFirstKey};
        myHiddenChunk = -1;
    }
    WalkFile(File(), Origin(), myWalk, at, [this](const ChunkSeen &chunk) {
        if (chunk.wholeKey)
            myHiddenChunk = chunk.at;
        return false;
    });
    if (myHiddenChunk >= 0)
        HideChunk(myHiddenChunk, data, at, count);
    // A chunk is hidden only once the walk has read it: the next begins after it.
    while (const std::optional<ChunkSeen> chunk = NextChunk(myWalk, data, at, count, held)) {
        if (chunk->wholeKey) {
            myHiddenChunk = chunk->at;
            HideChunk(myHiddenChunk, data, at, count);
        }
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
    constexpr uchar kDepth = 16;
    constexpr uchar kRgb = 2;
    PngChunkWalk walk;
    std::optional<ChunkSeen> key;
    WalkFile(file, start, walk, std::numeric_limits<qint64>::max(), [&key](const ChunkSeen &chunk) {
        if (chunk.at == PngChunkWalk::kAfterSignature) {
            return !chunk.Is("IHDR") || chunk.length != 13 || chunk.dataSeen < 10 || chunk.data[8] != kDepth ||
                   chunk.data[9] != kRgb;
        }
        if (chunk.wholeKey)
            key = chunk;
        return chunk.wholeKey;
    });
    if (!key)
        return;
    for (int channel = 0; channel < 3; ++channel)
        myKey[channel] = qFromBigEndian<quint16>(key->data.data() + 2 * channel);
    file.seek(start);
    myView = std::make_unique<PngKeyHiddenView>(file, key->at);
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
