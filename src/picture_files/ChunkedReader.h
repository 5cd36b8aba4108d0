#pragma once

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <cstring>

/// @brief Reads a device forward a chunk at a time: a walk over many small blocks costs one read per
///        chunk rather than one per block, and bytes it skips beyond the chunk are never read.
class ChunkedReader
{
public:
    /// Reads `device` from its position on.
    explicit ChunkedReader(QIODevice &device) : myDevice(device) {}

    /// Where the next byte lies on the device.
    qint64 Pos() const { return myDevice.pos() - (myEnd - myAt); }

    /// False when the device ends first.
    bool Byte(uchar &byte)
    {
        if (myAt == myEnd && !Refill())
            return false;
        byte = uchar(myChunk[myAt++]);
        return true;
    }

    bool Bytes(uchar *into, int count)
    {
        while (count > 0) {
            if (myAt == myEnd && !Refill())
                return false;
            const int taken = int(std::min<qsizetype>(count, myEnd - myAt));
            std::memcpy(into, myChunk.constData() + myAt, std::size_t(taken));
            myAt += taken;
            into += taken;
            count -= taken;
        }
        return true;
    }

    /// False when the device ends before the last of the `count` bytes.
    bool Skip(qint64 count)
    {
        const qint64 inChunk = std::min(count, qint64(myEnd - myAt));
        myAt += qsizetype(inChunk);
        count -= inChunk;
        if (count == 0)
            return true;
        myAt = myEnd = 0;
        const qint64 to = myDevice.pos() + count;
        return to <= myDevice.size() && myDevice.seek(to);
    }

private:
    bool Refill()
    {
        constexpr qint64 kChunkSize = 64 * 1024;
        if (myChunk.isEmpty())
            myChunk.resize(kChunkSize);
        const qint64 read = myDevice.read(myChunk.data(), kChunkSize);
        myAt = 0;
        myEnd = qsizetype(std::max<qint64>(read, 0));
        return myEnd > 0;
    }

    QIODevice &myDevice;
    QByteArray myChunk;
    qsizetype myAt = 0;
    qsizetype myEnd = 0;
};
