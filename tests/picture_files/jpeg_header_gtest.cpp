#include "support/CountingFile.h"
#include "support/OversizedPictures.h"

#include "picture_files/JpegHeader.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

/// @brief Bytes that read as from a pipe: once, in order, with no seeking.
class Pipe : public QIODevice
{
public:
    explicit Pipe(const QByteArray &bytes) : myBytes(bytes) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return myBytes.size() - myRead + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *into, qint64 most) override
    {
        const qint64 read = std::min(most, myBytes.size() - myRead);
        // Qt's skip() reads into no buffer at all.
        if (into)
            std::memcpy(into, myBytes.constData() + myRead, std::size_t(read));
        myRead += read;
        return read;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray myBytes;
    qint64 myRead = 0;
};

} // namespace

// libjpeg passes over any number of stray bytes before a marker; the walk passes over as many as a
// header could sensibly hold, and stops where a file of nothing but them would keep it reading.
TEST(JpegDeclaredSize, PassesOverStrayBytesUpToItsLimit)
{
    constexpr int kMost = 1 << 16;
    const QByteArray start("\xFF\xD8", 2);
    const QByteArray frame = JpegFrameHeader(0xC0, 300, 200);
    const QByteArray comment = JpegSegment(0xFE, QByteArray("made by hand"));
    struct Case
    {
        const char *what;
        QByteArray bytes;
        bool sized;
    };
    // clang-format off
    const Case cases[] = {
        {"no stray bytes",                            start + comment + frame,                                           true},
        {"the most stray bytes before a segment",     start + comment + QByteArray(kMost, 'x') + frame,                  true},
        {"one more",                                  start + comment + QByteArray(kMost + 1, 'x') + frame,              false},
        {"the most, right after the start marker",    start + QByteArray(kMost, '\0') + frame,                           true},
        {"stuffed FF 00 pairs count one each",        start + QByteArray(kMost - 2, 'x') + QByteArray("\xFF\x00\xFF\xFF\x00", 5) + frame, true},
        {"one more pair",                             start + QByteArray(kMost - 1, 'x') + QByteArray("\xFF\x00\xFF\x00", 4) + frame, false},
        {"fill bytes count apart",                    start + QByteArray(kMost, 'x') + QByteArray(kMost, '\xFF') + frame, true},
        {"one fill byte more",                        start + comment + QByteArray(kMost + 2, '\xFF') + frame,          false},
        {"the most before each of 100 segments",      start + (QByteArray(kMost, 'x') + comment).repeated(100) + frame,  true},
        {"stray bytes to the end",                    start + comment + QByteArray(1000, 'x'),                           false},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QBuffer buffer;
        buffer.setData(c.bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        Pipe pipe(c.bytes);
        for (QIODevice *device : std::initializer_list<QIODevice *>{&buffer, &pipe}) {
            const std::optional<QSize> size = JpegDeclaredSize(*device);
            EXPECT_EQ(size.has_value(), c.sized);
            if (c.sized) {
                EXPECT_EQ(*size, QSize(300, 200));
            }
        }
    }
}

TEST(JpegDeclaredSize, ReadsNoFurtherThanTheSizeInTheFrameHeader)
{
    const QByteArray header = QByteArray("\xFF\xD8", 2) + QByteArray(5000, 'x') + JpegFrameHeader(0xC0, 300, 200);
    const QByteArray bytes = header + QByteArray(100'000, 'd');
    // The frame header ends with one component's three bytes after the size.
    const qsizetype sizeEnd = header.size() - 4;
    QBuffer buffer;
    buffer.setData(bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    Pipe pipe(bytes);
    for (QIODevice *device : std::initializer_list<QIODevice *>{&buffer, &pipe}) {
        EXPECT_EQ(JpegDeclaredSize(*device), QSize(300, 200));
        if (!device->isSequential()) {
            EXPECT_EQ(device->pos(), sizeEnd);
        }
        EXPECT_EQ(device->read(4), header.right(4));
    }
}

// A header may hold thousands of segments (comments, application data): the walk passes over each
// from what Qt's read buffer holds, rather than seeking past it in a call of the system of its own.
TEST(JpegDeclaredSize, PassesOverManySegmentsInAFewCallsOfTheSystem)
{
    QByteArray header("\xFF\xD8", 2);
    for (int segment = 0; segment < 4000; ++segment)
        header += QByteArray("\xFF\xFE\x00\x0C", 4) + QByteArray(10, 'c');
    const QByteArray bytes = header + JpegFrameHeader(0xC0, 300, 200) + QByteArray(1000, 'd');
    CountingFile file(bytes);
    EXPECT_EQ(JpegDeclaredSize(file), QSize(300, 200));
    // Qt's read buffer holds 16 KB: a read of each, and a few calls more.
    EXPECT_LE(file.calls, bytes.size() / (16 << 10) + 8);
}
