#include "PngChunks.h"

#include <QIODevice>
#include <QScopeGuard>
#include <QtEndian>

#include <zlib.h>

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
    /// Whether a decoder must know the chunk to show the picture: the case of its type's first letter says.
    bool Critical() const { return (type[0] & 0x20) == 0; }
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
        const qint64 checkedEnd = myNextChunk - 4;
        if (myChecking && Pos() == checkedEnd) {
            if (!ChecksumHolds())
                return false;
            continue;
        }
        if (myAt == myHeld && !Hold(1))
            return false;
        const qint64 before = Pos() < checkedEnd ? checkedEnd : myNextChunk;
        const qint64 taken = std::min({qint64(count), qint64(myHeld - myAt), before - Pos()});
        std::memcpy(into, myPiece.constData() + myAt, std::size_t(taken));
        if (myChecking)
            Checksum(qsizetype(taken));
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
        if (myNextChunk == kPngSignatureBytes && !head.Is("IHDR"))
            return false;
        if (head.CanBeTrue(myNextChunk, mySize)) {
            const bool pixelData = head.Is("IDAT");
            myChunk = myNextChunk;
            StartChecksum(head.Critical());
            myNextChunk += kPngChunkFrameBytes + qint64(head.length);
            myPixelDataSeen = myPixelDataSeen || pixelData;
            // Handed over after the picture, pixel data is a chunk the decoder does not know, which it
            // would copy whole to pass over.
            if (pixelData && myPixelDataPassed)
                return PassRestOfChunk();
            myInPixelData = pixelData;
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

bool PngChunkStream::SeekTo(qint64 at)
{
    if (at >= myPieceAt && at <= myPieceAt + myHeld) {
        myAt = qsizetype(at - myPieceAt);
        return true;
    }
    myPieceAt = at;
    myAt = 0;
    myHeld = 0;
    return myFile.seek(myOrigin + at);
}

void PngChunkStream::StartChecksum(bool critical)
{
    myChecking = critical;
    myChecksum = crc32(0, nullptr, 0);
}

void PngChunkStream::Checksum(qsizetype count)
{
    // The checksum covers the chunk's type and data, not the length before them.
    const qint64 from = std::max(Pos(), myChunk + 4);
    if (from < Pos() + count)
        myChecksum = crc32_z(myChecksum, reinterpret_cast<const Bytef *>(myPiece.constData() + myAt + (from - Pos())),
                             std::size_t(Pos() + count - from));
}

bool PngChunkStream::ChecksumHolds()
{
    if (!Hold(4) || qFromBigEndian<quint32>(myPiece.constData() + myAt) != myChecksum)
        return false;
    myChecking = false;
    return true;
}

bool PngChunkStream::PassRestOfChunk()
{
    while (Pos() < myNextChunk - 4) {
        if (myAt == myHeld && !Hold(1))
            return false;
        const qsizetype taken = qsizetype(std::min<qint64>(myNextChunk - 4 - Pos(), myHeld - myAt));
        if (myChecking)
            Checksum(taken);
        myAt += taken;
    }
    if (myChecking && !ChecksumHolds())
        return false;
    return SeekTo(myNextChunk);
}

bool PngChunkStream::PassRestOfPixelData()
{
    if (!myInPixelData || myEnd || !PassRestOfChunk())
        return false;
    myInPixelData = false;
    myPixelDataPassed = true;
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
            if (head.Is("IDAT") && head.CanBeTrue(next, size))
                return found;
            // The first chunk is the header, which the walk's caller has read.
            const bool allowedCritical = head.Is("PLTE") || (next == kPngSignatureBytes && head.Is("IHDR"));
            if (!head.CanBeTrue(next, size) || (head.Critical() && !allowedCritical)) {
                found.refused = true;
                return found;
            }
            found.mayHaveKey = found.mayHaveKey || head.Is("tRNS");
            next += kPngChunkFrameBytes + qint64(head.length);
        }
        // The file ends before the next chunk's head does.
        if (held < piece.size()) {
            found.refused = true;
            return found;
        }
    }
    found.mayHaveKey = true;
    return found;
}
