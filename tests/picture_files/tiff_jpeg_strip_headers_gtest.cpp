#include "support/JpegFixtures.h"
#include "support/PixelFixtures.h"
#include "support/TiffWriter.h"

#include "picture_files/TiffClient.h"
#include "picture_files/TiffDecode.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <vector>

namespace {

/// @brief The bytes of a file held in memory, counting those read from it.
class CountedFile : public QBuffer
{
public:
    explicit CountedFile(const QByteArray &bytes)
    {
        setData(bytes);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 bytesRead = 0;

protected:
    qint64 readData(char *data, qint64 most) override
    {
        const qint64 got = QBuffer::readData(data, most);
        bytesRead += std::max<qint64>(got, 0);
        return got;
    }
};

/// A YCbCr TIFF file of `strips` JPEG strips of 16 x 16 that take turns at two streams further apart
/// than the reader's window of the file.
QByteArray StripsTakingTurnsAtTwoStreams(int strips)
{
    // libtiff writes the byte counts of strips so small as SHORT values: the streams between the two are
    // padded each to less than 64 KB.
    constexpr int kBetween = 10;
    const QByteArray jpeg = LibjpegJpeg(Gradient(16, 16), {});
    std::vector<QByteArray> streams(std::size_t(strips), jpeg);
    for (int strip = 1; strip < kBetween; ++strip)
        streams[std::size_t(strip)] += QByteArray(60000, '\0');
    QByteArray file = JpegStripsFile(streams, 16, 16);
    const quint32 firstAt = TiffEntryValue(file, TIFFTAG_STRIPOFFSETS, 0);
    const quint32 secondAt = TiffEntryValue(file, TIFFTAG_STRIPOFFSETS, kBetween);
    EXPECT_GT(secondAt - firstAt, kReadWindowBytes);
    for (int strip = 1; strip < strips; ++strip) {
        file = WithTiffEntryValue(file, TIFFTAG_STRIPOFFSETS, strip % 2 ? secondAt : firstAt, strip);
        file = WithTiffEntryValue(file, TIFFTAG_STRIPBYTECOUNTS, quint32(jpeg.size()), strip);
    }
    return file;
}

} // namespace

// The probe reads the frame header of each JPEG stream for the coefficients its decode holds. Strips
// that share a stream, as some writers' blank strips do, are read once: a file of thousands of strips
// over a few streams would otherwise be read thousands of times over.
TEST(TiffJpegStripHeaders, TheProbeReadsEachStreamOnceHoweverManyStripsShareIt)
{
    const QByteArray file = StripsTakingTurnsAtTwoStreams(1000);
    CountedFile device(file);
    const std::optional<TiffDeclaration> declared = DeclaredTiff(device);
    ASSERT_TRUE(declared.has_value());
    EXPECT_EQ(declared->size, QSize(16, 16 * 1000));
    EXPECT_GT(device.bytesRead, 0);
    EXPECT_LE(device.bytesRead, file.size());
}
