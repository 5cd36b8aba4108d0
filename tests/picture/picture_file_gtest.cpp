/*
 * Writes, loads, probes and decodes picture files in temporary folders. Good pictures must come
 * back as written, a failed write must throw and leave the earlier file untouched, and input that
 * is not a whole picture must give a null picture or a failure code without blocking. Noise makes
 * the reference pictures, and Bytes reads raw file content for comparing before and after. Each
 * test has its own QTemporaryDir, deleted when the test ends, so no files are shared.
 */
#include "app/Exceptions.h"
#include "picture/OpenMPOFile.h"
#include "picture/PictureFileIO.h"
#include "support/FileSizeLimit.h"

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The fixed seed gives the same picture for the same size. Random colours hardly compress, which
// the size limit test relies on.
Picture Noise(int width, int height)
{
    Picture picture = NewPicture(width, height);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
    }
    return picture;
}

// A file that cannot be opened gives an empty array, so a comparison with earlier content also
// fails if the file has gone.
QByteArray Bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(WritePictureFile, WritesEachFormatThatLoadsBackAsWritten)
{
    QTemporaryDir folder;
    const Picture picture = Noise(31, 17);
    for (const char *format : {"PNG", "BMP"}) {
        const QString path = folder.filePath(QStringLiteral("out.") + QLatin1String(format));
        WritePictureFile(picture, path, format, 80);
        // Comparing QImages includes their format, and a loaded file need not be RGB32, hence the
        // conversion. PNG and BMP lose nothing, so the pixels must match exactly.
        EXPECT_EQ(LoadPicture(path).convertToFormat(QImage::Format_RGB32), picture) << format;
    }
    const QString jpeg = folder.filePath(QStringLiteral("out.jpg"));
    WritePictureFile(picture, jpeg, "JPEG", 100);
    // JPEG changes pixels even at quality 100, so only the size is compared.
    EXPECT_EQ(LoadPicture(jpeg).size(), picture.size());
}

TEST(WritePictureFile, AFailedWriteThrowsAndKeepsTheOldFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kept.png"));
    WritePictureFile(Noise(4, 4), path, "PNG");
    const QByteArray before = Bytes(path);
    {
        // A noise picture of this size cannot compress below the limit.
        FileSizeLimit limit(before.size() + 1024);
        // 300 x 300 random colours hold about 270000 bytes, far more than a 4 x 4 PNG plus 1024.
        EXPECT_THROW(WritePictureFile(Noise(300, 300), path, "PNG"), RuntimeException);
    }
    EXPECT_EQ(Bytes(path), before);
    // The writer does not create missing folders; it throws.
    EXPECT_THROW(WritePictureFile(Noise(4, 4), folder.filePath(QStringLiteral("no/such/folder/x.png")), "PNG"),
                 RuntimeException);
}

TEST(LoadPicture, TakesTheFormatFromTheContentAndGivesNilForWhatDoesNotDecode)
{
    QTemporaryDir folder;
    const QString jps = folder.filePath(QStringLiteral("pair.jps"));
    // Written as .jpg and then renamed, so only the content says that the file is a JPEG.
    WritePictureFile(Noise(8, 6), folder.filePath(QStringLiteral("pair.jpg")), "JPEG", 90);
    ASSERT_TRUE(QFile::rename(folder.filePath(QStringLiteral("pair.jpg")), jps));
    EXPECT_EQ(LoadPicture(jps).size(), QSize(8, 6));

    const QString text = folder.filePath(QStringLiteral("notes.png"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    EXPECT_TRUE(LoadPicture(text).isNull());
    EXPECT_TRUE(LoadPicture(folder.filePath(QStringLiteral("missing.png"))).isNull());
    EXPECT_TRUE(LoadPicture(folder.path()).isNull());
}

// Opening a FIFO for reading normally blocks until someone opens it for writing. No writer ever
// comes here, so a call that waited would hang the test.
TEST(LoadPicture, GivesNilForAFifoWithoutWaitingForAWriter)
{
    QTemporaryDir folder;
    const QByteArray fifo = folder.filePath(QStringLiteral("pipe.png")).toLocal8Bit();
    // Without this check a missing file would give null pictures too and the test would prove
    // nothing.
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    const QString path = QString::fromLocal8Bit(fifo);
    EXPECT_TRUE(LoadPicture(path).isNull());
    EXPECT_NE(ProbePictureFile(path).failure, OpenFailure::None);
    EXPECT_TRUE(DecodePictureFile(path).picture.isNull());
    EXPECT_EQ(Module1::OpenMPOFile(path).failure, OpenFailure::Unreadable);
    EXPECT_EQ(Module1::ProbeMPOFile(path).probe.failure, OpenFailure::Unreadable);
}

// A JPEG file beyond the size read whole still goes through our decoder, which refuses data that ends
// early, instead of a reader that would fill the rest with grey.
TEST(LoadPicture, AJpegOverAGigabyteThatEndsEarlyDoesNotDecode)
{
    QTemporaryDir folder;
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(Noise(600, 400).save(&buffer, "JPEG", 95));
    }
    const QString path = folder.filePath(QStringLiteral("large.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Half of the data followed by the JPEG end marker: the file claims to be complete although
    // its picture data stops early.
    file.write(jpeg.left(jpeg.size() / 2) + QByteArray("\xFF\xD9", 2));
    // 1100 MiB is 1153433600 bytes, above the 1073741824 of a gigabyte. The added part reads as
    // zeros after the end marker.
    ASSERT_TRUE(file.resize(qint64(1100) << 20)); // sparse: no disk space used
    file.close();

    // The probe succeeds because the size stands in the header, which the first half contains.
    // Only decoding needs the picture data that was cut off.
    const PictureProbe probe = ProbePictureFile(path);
    EXPECT_EQ(probe.failure, OpenFailure::None);
    EXPECT_EQ(probe.size, QSize(600, 400));
    const DecodedPicture decoded = DecodePictureFile(path);
    EXPECT_TRUE(decoded.picture.isNull());
    EXPECT_EQ(decoded.failure, OpenFailure::DoesNotDecode);
}
