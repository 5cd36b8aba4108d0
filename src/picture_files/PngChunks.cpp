#include "PngChunks.h"

#include <QIODevice>
#include <QScopeGuard>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

/// The PNG format bounds a chunk's length so.
constexpr quint32 kLongestChunk = 0x7FFFFFFF;

/// The end chunk: no data, and its checksum.
constexpr char kEndChunk[kPngChunkFrameBytes] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', '\xAE', '\x42', '\x60', '\x82'};

/// @brief A chunk's head as the walks read it.
struct ChunkHead
{
    quint32 length = 0;
    char type[4] = {};

    explicit ChunkHead(const char *bytes) : length(qFromBigEndian<quint32>(bytes))
    {
        std::memcpy(type, bytes + 4, sizeof type);
    }

    bool Is(const char *name) const { return std::memcmp(type, name, sizeof type) == 0; }
    /// Whether the chunk, beginning `at` in a file of `size` bytes, can be what its head says.
    bool CanBeTrue(qint64 at, qint64 size) const
    {
        return length <= kLongestChunk && at + kPngChunkFrameBytes + qint64(length) <= size;
    }
};

} // namespace

PngChunkStream::PngChunkStream(QIODevice &file)
    : myFile(file), myOrigin(file.pos()), mySize(std::max<qint64>(file.size() - myOrigin, 0)),
      myPiece(kPieceBytes, Qt::Uninitialized)
{}

bool PngChunkStream::Read(unsigned char *into, std::size_t count)
{
    unsigned char *const start = into;
    const std::size_t asked = count;
    while (count > 0) {
        if (myEnd) {
            if (qsizetype(count) > myEndLeft)
                return false;
            std::memcpy(into, myEnd + (kPngChunkFrameBytes - myEndLeft), count);
            myEndLeft -= qsizetype(count);
            Remember(start, asked);
            return true;
        }
        if (Pos() == myNextChunk) {
            if (!PassChunkHead())
                return false;
            continue;
        }
        if (myAt == myHeld && !Hold(1))
            return false;
        const qint64 taken = std::min({qint64(count), qint64(myHeld - myAt), myNextChunk - Pos()});
        std::memcpy(into, myPiece.constData() + myAt, std::size_t(taken));
        myAt += qsizetype(taken);
        into += taken;
        count -= std::size_t(taken);
    }
    Remember(start, asked);
    return true;
}

void PngChunkStream::Remember(const unsigned char *bytes, std::size_t count)
{
    for (std::size_t i = count > 4 ? count - 4 : 0; i < count; ++i)
        myLastWord = myLastWord << 8 | bytes[i];
}

bool PngChunkStream::Hold(qsizetype count)
{
    if (myHeld - myAt >= count)
        return true;
    char *data = myPiece.data();
    std::memmove(data, data + myAt, std::size_t(myHeld - myAt));
    myPieceAt += myAt;
    myHeld -= myAt;
    myAt = 0;
    while (myHeld < count) {
        const qint64 read = myFile.read(data + myHeld, myPiece.size() - myHeld);
        if (read <= 0)
            return false;
        myHeld += qsizetype(read);
    }
    return true;
}

bool PngChunkStream::PassChunkHead()
{
    if (Hold(kPngChunkHeadBytes)) {
        const ChunkHead head(myPiece.constData() + myAt);
        if (head.CanBeTrue(myNextChunk, mySize)) {
            myNextChunk += kPngChunkFrameBytes + qint64(head.length);
            myPixelDataSeen = myPixelDataSeen || head.Is("IDAT");
            return true;
        }
        if (head.Is("IDAT"))
            return false;
    }
    if (!myPixelDataSeen)
        return false;
    myEnd = kEndChunk;
    myEndLeft = kPngChunkFrameBytes;
    return true;
}

PngChunksBeforePixels WalkPngChunksBeforePixels(QIODevice &device, qint64 mostBytes)
{
    const qint64 start = device.pos();
    const auto restore = qScopeGuard([&device, start] { device.seek(start); });
    const qint64 size = device.size() - start;
    QByteArray piece(PngChunkStream::kPieceBytes, Qt::Uninitialized);
    PngChunksBeforePixels found;
    qint64 next = kPngSignatureBytes;
    for (qint64 read = 0; read < mostBytes;) {
        // A seek costs a call of the system and empties the file's buffer: none where the file stands there.
        if (device.pos() != start + next && !device.seek(start + next))
            break;
        const qint64 held = device.read(piece.data(), piece.size());
        if (held < 0)
            break;
        read += held;
        const qint64 at = next;
        while (next + kPngChunkHeadBytes <= at + held) {
            const ChunkHead head(piece.constData() + (next - at));
            if (!head.CanBeTrue(next, size)) {
                found.cannotBeTrue = true;
                return found;
            }
            if (head.Is("IDAT"))
                return found;
            found.mayHaveKey = found.mayHaveKey || head.Is("tRNS");
            next += kPngChunkFrameBytes + qint64(head.length);
        }
        // The file ends before the next chunk's head does.
        if (held < piece.size()) {
            found.cannotBeTrue = true;
            return found;
        }
    }
    found.mayHaveKey = true;
    return found;
}
