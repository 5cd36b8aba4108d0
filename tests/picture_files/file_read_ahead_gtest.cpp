#include "picture_files/FileReadAhead.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

/// Bytes that differ from one offset to the next, so a part read to the wrong place shows.
QByteArray Numbered(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 251) & 0xFF);
    return bytes;
}

class FileReadAheadTest : public testing::Test
{
protected:
    /// Opens a file holding `bytes` for reading.
    QFile &Open(const QByteArray &bytes)
    {
        file.setFileName(folder.filePath(QStringLiteral("parts.bin")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        file.close();
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file;
    }

    /// Waits on part `index` until its reading ends, as a decoder reading it to the end does.
    static qint64 WaitForAll(FileReadAhead &reading, std::size_t index)
    {
        qint64 had = 0;
        for (qint64 now = reading.WaitBeyond(index, had); now > had; now = reading.WaitBeyond(index, had))
            had = now;
        return had;
    }

    QTemporaryDir folder;
    QFile file;
};

} // namespace

TEST_F(FileReadAheadTest, EachPartArrivesWholeAtItsOwnOffset)
{
    // Parts larger than one read, one partly in the buffer already, and the bytes between them left alone.
    const QByteArray bytes = Numbered(3'000'000);
    QFile &input = Open(bytes);
    QByteArray buffer(bytes.size(), '\0');
    buffer.replace(0, 1000, bytes.left(1000));
    const std::vector<FileReadAhead::Part> parts{{0, 1'400'000, 1000}, {1'500'000, 1'500'000, 0}};
    {
        FileReadAhead reading(input.handle(), buffer.data(), parts);
        EXPECT_EQ(WaitForAll(reading, 1), 1'500'000);
        EXPECT_EQ(WaitForAll(reading, 0), 1'400'000);
        // Once a part is in, asking again gives its size at once.
        EXPECT_EQ(reading.WaitBeyond(0, 1'400'000), 1'400'000);
    }
    EXPECT_EQ(buffer.left(1'400'000), bytes.left(1'400'000));
    EXPECT_EQ(buffer.mid(1'400'000, 100'000), QByteArray(100'000, '\0'));
    EXPECT_EQ(buffer.mid(1'500'000), bytes.mid(1'500'000));
}

TEST_F(FileReadAheadTest, APartPastTheEndOfTheFileEndsShortWithoutWaitingForever)
{
    // The file shrank after its size was taken: its parts end where the file does.
    const QByteArray bytes = Numbered(600'000);
    QFile &input = Open(bytes);
    QByteArray buffer(1'000'000, '\0');
    FileReadAhead reading(input.handle(), buffer.data(), {{100'000, 900'000, 0}, {700'000, 300'000, 0}});
    EXPECT_EQ(WaitForAll(reading, 0), 500'000);
    EXPECT_EQ(WaitForAll(reading, 1), 0);
    EXPECT_EQ(buffer.mid(100'000, 500'000), bytes.mid(100'000));
}

TEST_F(FileReadAheadTest, ItCanBeLeftWhileItStillReads)
{
    // A decode that gives up early leaves the reading behind: it stops, and its threads are joined
    // before the buffer goes (the sanitizer build sees any write after that).
    const QByteArray bytes = Numbered(8'000'000);
    QFile &input = Open(bytes);
    QByteArray buffer(bytes.size(), '\0');
    for (int round = 0; round < 20; ++round) {
        FileReadAhead reading(input.handle(), buffer.data(), {{0, 4'000'000, 0}, {4'000'000, 4'000'000, 0}});
        if (round % 2 == 1) {
            EXPECT_GT(reading.WaitBeyond(1, 0), 0);
        }
    }
}

TEST_F(FileReadAheadTest, AFileThatCannotBeReadEndsEveryPartAtOnce)
{
    QByteArray buffer(1000, '\0');
    FileReadAhead reading(-1, buffer.data(), {{0, 500, 0}, {500, 500, 100}});
    EXPECT_EQ(reading.WaitBeyond(0, 0), 0);
    EXPECT_EQ(reading.WaitBeyond(1, 100), 100);
}
