// The JPEG encoder against Qt's writer: the same header (but for the restart interval), the same pixels
// once decoded, and a file of bands joined as the JPEG standard reads it.
#include "support/JpegFixtures.h"
#include "support/PixelFixtures.h"
#include "support/PoolThreads.h"

#include "picture_files/JpegEncode.h"
#include "picture_files/PictureFileIO.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr unsigned char kRestartInterval = 0xDD;
constexpr unsigned char kStartOfScan = 0xDA;

Picture Decoded(const QByteArray &jpeg)
{
    return Picture::fromData(jpeg, "JPEG");
}

struct Segment
{
    unsigned char marker;
    QByteArray bytes; ///< marker, length and payload
};

/// The marker segments before the scan data, in order.
std::vector<Segment> Header(const QByteArray &jpeg)
{
    std::vector<Segment> segments;
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF) {
        const unsigned char marker = uchar(jpeg[at + 1]);
        const qsizetype size = 2 + ((uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]));
        segments.push_back({marker, jpeg.mid(at, size)});
        if (marker == kStartOfScan)
            break;
        at += size;
    }
    return segments;
}

/// The header without its restart interval, which only the banded file has.
std::vector<QByteArray> HeaderBesidesRestarts(const QByteArray &jpeg)
{
    std::vector<QByteArray> kept;
    for (const Segment &segment : Header(jpeg))
        if (segment.marker != kRestartInterval)
            kept.push_back(segment.bytes);
    return kept;
}

/// Smooth light with grain and hard edges, as a photograph has.
Picture PhotoLike(int width, int height)
{
    QRandomGenerator random(7);
    return PictureOf(width, height, [&random](int x, int y) {
        const int grain = int(random.generate() % 9) - 4;
        const int edge = ((x / 97 + y / 61) % 2) * 60;
        return qRgb(qBound(0, x / 8 % 256 + grain, 255), qBound(0, y / 5 % 256 + edge / 2, 255),
                    qBound(0, 90 + edge + grain, 255));
    });
}

Picture Translucent(int width, int height)
{
    Picture picture = NoisePicture(width, height, 3).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = (row[x] & 0x00FFFFFFu) | QRgb((x + y) & 0xFF) << 24;
    }
    return picture;
}

TEST(JpegEncode, DecodesToThePixelsOfQtsFileWithTheSameHeader)
{
    // Small pictures are one piece; the others are cut into bands, with heights and widths that are
    // no multiple of the 16-row blocks.
    const std::vector<Picture> pictures{NoisePicture(13, 7, 1), Gradient(1237, 853), PhotoLike(2001, 1000),
                                        Translucent(1100, 1001), Gradient(4000, 300)};
    for (const Picture &picture : pictures)
        for (const int quality : {-1, 0, 50, 92, 100}) {
            const QByteArray ours = EncodeJpeg(picture, quality);
            const QByteArray qts = QtJpeg(picture, quality);
            ASSERT_FALSE(ours.isEmpty());
            EXPECT_EQ(HeaderBesidesRestarts(ours), HeaderBesidesRestarts(qts))
                << picture.width() << " x " << picture.height() << " at " << quality;
            const Picture decoded = Decoded(ours);
            ASSERT_FALSE(decoded.isNull());
            EXPECT_EQ(decoded, Decoded(qts)) << picture.width() << " x " << picture.height() << " at " << quality;
        }
}

TEST(JpegEncode, TheBandsAreJoinedByRestartMarkersInTurn)
{
    const Picture picture = Gradient(1237, 1853);
    const QByteArray jpeg = EncodeJpeg(picture, 92);
    const std::vector<Segment> header = Header(jpeg);
    ASSERT_FALSE(header.empty());
    ASSERT_EQ(header.back().marker, kStartOfScan);
    int interval = 0;
    for (const Segment &segment : header)
        if (segment.marker == kRestartInterval)
            interval = (uchar(segment.bytes[4]) << 8) | uchar(segment.bytes[5]);
    ASSERT_GT(interval, 0);
    // The interval is a number of whole rows of 16 x 16 blocks.
    const int blocksAcross = (1237 + 15) / 16;
    EXPECT_EQ(interval % blocksAcross, 0);
    const int bands = ((1853 + 15) / 16 * blocksAcross + interval - 1) / interval;
    // In the scan data a 0xFF byte is followed by 0 (a stuffed byte), a restart marker or the end.
    qsizetype at = 0;
    for (const Segment &segment : header)
        at += segment.bytes.size();
    at += 2;
    std::vector<int> restarts;
    for (; at + 1 < jpeg.size(); ++at) {
        if (uchar(jpeg[at]) != 0xFF || jpeg[at + 1] == 0)
            continue;
        const unsigned char marker = uchar(jpeg[at + 1]);
        if (marker == 0xD9) {
            EXPECT_EQ(at + 2, jpeg.size());
            break;
        }
        ASSERT_TRUE(marker >= 0xD0 && marker <= 0xD7) << std::hex << int(marker);
        restarts.push_back(marker - 0xD0);
    }
    ASSERT_EQ(int(restarts.size()), bands - 1);
    for (size_t i = 0; i < restarts.size(); ++i)
        EXPECT_EQ(restarts[i], int(i % 8));
}

TEST(JpegEncode, APictureGivesTheSameBytesWhateverThreadsThePoolHas)
{
    for (const Picture &picture : {PhotoLike(2001, 1000), Gradient(1237, 1853)}) {
        SCOPED_TRACE(testing::Message() << picture.width() << " x " << picture.height());
        std::vector<QByteArray> files;
        for (const int threads : {1, 2, 3, 8}) {
            const PoolThreads pool(threads);
            files.push_back(EncodeJpeg(picture, 92));
        }
        ASSERT_FALSE(files.front().isEmpty());
        for (const QByteArray &file : files)
            EXPECT_EQ(file, files.front());
    }
}

TEST(JpegEncode, TheHeaderCarriesTheResolutionTextAndProfileAsQtsDoes)
{
    // Whole dots per inch, whole dots per centimetre (a tie goes to centimetres), and a mix.
    const std::vector<QSize> resolutions{{3780, 3780}, {2835, 2835}, {10000, 10000}, {3937, 5000}, {0, 0}};
    for (const QSize resolution : resolutions)
        for (const bool described : {false, true}) {
            Picture picture = Gradient(1300, 900);
            picture.setDotsPerMeterX(resolution.width());
            picture.setDotsPerMeterY(resolution.height());
            if (described) {
                picture.setText(QStringLiteral("Software"), QStringLiteral("Quendrel"));
                picture.setText(QStringLiteral("Description"), QStringLiteral("a pair, \u00e9t\u00e9"));
                picture.setColorSpace(QColorSpace::SRgb);
            }
            EXPECT_EQ(HeaderBesidesRestarts(EncodeJpeg(picture, 85)), HeaderBesidesRestarts(QtJpeg(picture, 85)))
                << resolution.width() << ", " << resolution.height() << (described ? " described" : "");
        }
}

TEST(JpegEncode, OtherFormatsAreLeftToQtsWriter)
{
    for (const QImage::Format format : {QImage::Format_Grayscale8, QImage::Format_RGB888, QImage::Format_Indexed8,
                                        QImage::Format_ARGB32_Premultiplied})
        EXPECT_TRUE(EncodeJpeg(NoisePicture(40, 30, 4).convertToFormat(format), 90).isEmpty()) << format;
}

// The save path hands the file the bands as they end, a few at a time, whatever the threads; EncodeJpeg
// encodes them all first: both give the same file, which decodes as Qt's does. One piece, many bands,
// sizes that are no multiple of the blocks, alpha.
TEST(JpegEncode, TheSavePathWritesTheEncodersFileThatDecodesAsQtsWould)
{
    const std::vector<Picture> pictures{NoisePicture(13, 7, 1), PhotoLike(1600, 1000), Gradient(1237, 1853),
                                        Translucent(1100, 1001), Gradient(4000, 300)};
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("pair.jpg"));
    for (const Picture &picture : pictures) {
        const QByteArray encoded = EncodeJpeg(picture, 92);
        ASSERT_FALSE(encoded.isEmpty());
        const Picture qts = Decoded(QtJpeg(picture, 92));
        for (const int threads : {1, 3}) {
            SCOPED_TRACE(testing::Message()
                         << picture.width() << " x " << picture.height() << " on " << threads << " threads");
            const PoolThreads pool(threads);
            WritePictureFile(picture, path, "JPEG", 92);
            QFile saved(path);
            ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
            const QByteArray bytes = saved.readAll();
            EXPECT_TRUE(bytes == encoded);
            EXPECT_EQ(Decoded(bytes), qts);
        }
    }
}

} // namespace
