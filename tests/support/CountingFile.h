#pragma once

// A file in memory that counts what reading it would cost in system calls.

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstring>
#include <utility>

/// @brief Bytes read as a QFile reads its file, through Qt's read buffer, counting the calls a file
///        would make of the system: each read of the device, and each seek (QFile's seek is a call of
///        its own and empties its buffer).
class CountingFile : public QIODevice
{
public:
    explicit CountingFile(QByteArray bytes) : myBytes(std::move(bytes)) { open(QIODevice::ReadOnly); }

    qint64 size() const override { return myBytes.size(); }
    bool seek(qint64 at) override
    {
        ++calls;
        myAt = at;
        return QIODevice::seek(at);
    }

    qint64 calls = 0;

protected:
    qint64 readData(char *into, qint64 most) override
    {
        ++calls;
        const qint64 count = std::clamp<qint64>(myBytes.size() - myAt, 0, most);
        // Qt's skip() reads into no buffer at all.
        if (into)
            std::memcpy(into, myBytes.constData() + myAt, std::size_t(count));
        myAt += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray myBytes;
    qint64 myAt = 0; ///< where the device stands, behind Qt's read buffer
};

/// The calls of the system that Qt's reader of `format` makes, alone, to read `bytes` as a file.
inline qint64 CallsOfQtsReader(const QByteArray &bytes, const char *format)
{
    CountingFile file(bytes);
    QImageReader reader(&file, format);
    QImage picture;
    reader.read(&picture);
    return file.calls;
}
