#include "support/GifWriter.h"
#include "support/GiflibReference.h"
#include "support/PictureAsFile.h"
#include "support/PixelFixtures.h"

#include "picture_files/ChunkedReader.h"
#include "picture_files/GifBlocks.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

/// @brief LZW codes packed as a GIF stores them, each as wide as a decoder reads it: the width follows
///        the codes read since the last clear code, whatever they mean, as giflib's does.
class CodeStream
{
public:
    explicit CodeStream(int minimumCodeSize) : myClear(1 << minimumCodeSize), myMinimumCodeSize(minimumCodeSize)
    {
        Reset();
    }

    int Clear() const { return myClear; }
    int End() const { return myClear + 1; }
    /// The entry the next code makes, where it makes one.
    int Entry() const { return myRunningCode - 1; }
    /// One past the largest code the next code's width holds.
    int WidthEnd() const { return 1 << myBits; }
    int Bits() const { return myBits; }

    void Put(int code)
    {
        myAcc |= quint64(code) << myAccBits;
        for (myAccBits += myBits; myAccBits >= 8; myAccBits -= 8, myAcc >>= 8)
            myData += char(myAcc & 0xFF);
        if (myRunningCode < 4097 && ++myRunningCode > myWidthEnd && myBits < 12) {
            myWidthEnd <<= 1;
            ++myBits;
        }
        if (code == myClear)
            Reset();
    }

    QByteArray Codes() const { return myAccBits > 0 ? myData + char(myAcc & 0xFF) : myData; }

private:
    void Reset()
    {
        myBits = myMinimumCodeSize + 1;
        myWidthEnd = 1 << myBits;
        myRunningCode = myClear + 2;
    }

    const int myClear;
    const int myMinimumCodeSize;
    int myBits = 0;
    int myWidthEnd = 0;
    int myRunningCode = 0;
    QByteArray myData;
    quint64 myAcc = 0;
    int myAccBits = 0;
};

/// `codes` in sub-blocks of random sizes, at times cut or broken by a block of size 0, and ended by the
/// terminator.
QByteArray RandomBlocks(const QByteArray &codes, std::mt19937 &random)
{
    const int most = std::uniform_int_distribution<int>(1, 255)(random);
    QByteArray blocks;
    for (qsizetype at = 0; at < codes.size();) {
        const int size = std::uniform_int_distribution<int>(1, most)(random);
        const QByteArray piece = codes.mid(at, size);
        blocks += char(piece.size()) + piece;
        at += piece.size();
        if (random() % 500 == 0)
            blocks += '\0';
    }
    blocks += '\0';
    if (random() % 8 == 0)
        blocks.truncate(qsizetype(random() % quint32(blocks.size() + 1)));
    return blocks;
}

/// Codes of every kind, valid or not, weighted so that strings grow long and the table fills at times:
/// colours, entries the table holds, the entry the code makes, entries past it, any code of the width,
/// clear codes, and seldom an end code.
QByteArray RandomCodes(int minimumCodeSize, int count, std::mt19937 &random)
{
    CodeStream stream(minimumCodeSize);
    const int clearEvery = random() % 3 == 0 ? 0 : std::uniform_int_distribution<int>(2, 6000)(random);
    const int wild = std::uniform_int_distribution<int>(0, 40)(random);
    for (int i = 0; i < count; ++i) {
        const int roll = std::uniform_int_distribution<int>(0, 999)(random);
        const int held = stream.Entry() - stream.End() - 1;
        int code = 0;
        if (clearEvery > 0 && i % clearEvery == 0)
            code = stream.Clear();
        else if (roll < 4)
            code = stream.End();
        else if (roll < 4 + wild)
            code = std::uniform_int_distribution<int>(0, stream.WidthEnd() - 1)(random);
        else if (roll < 8 + 2 * wild)
            code = std::min(stream.Entry() + 1 + int(random() % 3), stream.WidthEnd() - 1);
        else if (roll < 150)
            code = std::min(stream.Entry(), stream.WidthEnd() - 1);
        else if (roll < 600 && held > 0)
            code = stream.End() + 1 + int(random() % quint32(held));
        else
            code = int(random() % quint32(stream.Clear()));
        stream.Put(code);
    }
    return stream.Codes();
}

/// Expects the program's decoder to give giflib's rows of `data`: the same rows, up to the same row.
void ExpectGiflibsRows(const QByteArray &data, int minimumCodeSize, int width, int rows)
{
    const GifIndexRows expected = GiflibRows(data, minimumCodeSize, width, rows);
    const GifIndexRows decoded = GifLzwRows(data, minimumCodeSize, width, rows);
    ASSERT_EQ(decoded.rows.size(), expected.rows.size());
    EXPECT_EQ(decoded.whole, expected.whole);
    for (std::size_t y = 0; y < expected.rows.size(); ++y)
        ASSERT_EQ(decoded.rows[y], expected.rows[y]) << "row " << y;
}

/// The LZW data of the first picture of the GIF file `bytes`, from its minimum code size on, and the
/// picture as the walk finds it.
std::optional<std::pair<GifFirstPicture, QByteArray>> FirstPictureData(const QByteArray &bytes)
{
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    ChunkedReader reader(device);
    const std::optional<GifFirstPicture> first = WalkToGifFirstPicture(reader);
    if (!first)
        return std::nullopt;
    return std::pair{*first, bytes.mid(reader.Pos())};
}

/// A file of a `width` x `height` picture of 2 to the `minimumCodeSize` colours whose data are `codes`.
QByteArray GifOfCodes(QSize size, int minimumCodeSize, const QByteArray &codes, bool interlaced = false)
{
    GifLayout layout;
    layout.minimumCodeSize = minimumCodeSize;
    layout.interlaced = interlaced;
    return GifFileHead(IndexedNoise(size.width(), size.height(), 4), layout) + GifDataBlocks(codes) + '\x3B';
}

/// The colour of `index` in the files GifOfCodes writes.
QRgb ColourOf(int index)
{
    return IndexedNoise(1, 1, 4).colorTable().value(index);
}

} // namespace

// Codes of every kind, valid or not, decode as giflib decodes them: the program read GIF files through it
// before, and every file it opened then keeps its pixels.
TEST(GifLzw, GivesGiflibsPixelsOfAnyCodes)
{
    std::mt19937 random(20261214);
    for (int trial = 0; trial < 4000; ++trial) {
        const int minimumCodeSize = std::uniform_int_distribution<int>(2, 8)(random);
        const int count = std::uniform_int_distribution<int>(1, trial % 10 == 0 ? 20000 : 600)(random);
        const QByteArray data = RandomBlocks(RandomCodes(minimumCodeSize, count, random), random);
        const int width = std::uniform_int_distribution<int>(1, 97)(random);
        const int rows = std::min(65000, count * 3 / width + 2);
        SCOPED_TRACE(testing::Message() << "trial " << trial << ", minimum code size " << minimumCodeSize << ", "
                                        << count << " codes, rows of " << width);
        ExpectGiflibsRows(data, minimumCodeSize, width, rows);
        if (HasFatalFailure())
            return;
    }
}

// Whole pictures from a true encoder, the table filled and cleared, or filled and kept at 12 bits.
TEST(GifLzw, GivesGiflibsPixelsOfEncodedPictures)
{
    for (int minimumCodeSize = 2; minimumCodeSize <= 8; ++minimumCodeSize) {
        for (const bool clearWhenFull : {true, false}) {
            SCOPED_TRACE(testing::Message() << "minimum code size " << minimumCodeSize
                                            << (clearWhenFull ? ", cleared when full" : ", kept full"));
            QImage indexed = IndexedNoise(211, 157, quint32(minimumCodeSize));
            for (int y = 0; y < indexed.height(); ++y) {
                uchar *row = indexed.scanLine(y);
                for (int x = 0; x < indexed.width(); ++x)
                    row[x] = uchar(((x / 7 + y / 5) % 3 == 0 ? row[x] : x / 13) % (1 << minimumCodeSize));
            }
            GifLayout layout;
            layout.minimumCodeSize = minimumCodeSize;
            layout.clearWhenFull = clearWhenFull;
            ExpectGiflibsRows(GifDataBlocks(GifCodes(indexed, layout)), minimumCodeSize, indexed.width(),
                              indexed.height());
        }
    }
}

// A flat picture of few colours, at the minimum code size of 2 that ImageMagick and gifsicle give it, coded
// by an encoder that keeps extending one string until the table is full, then goes on at 12 bits: each
// code's string is a pixel longer than the last, and the entries 6 to 4,095 hold strings of up to 4,091
// pixels, the longest valid data makes. Filling the table takes 8,366,095 pixels; the rows go on with
// four strings of 4,091, the first of them the entry its own code makes. A bound on a code's string that
// stops short of them refuses the data.
TEST(GifLzw, StringsAsLongAsTheTableHoldsDecode)
{
    constexpr int kMinimumCodeSize = 2;
    constexpr int kColour = 3;
    QImage flat(4093, 2048, QImage::Format_Indexed8);
    flat.fill(uchar(kColour));
    GifLayout layout;
    layout.minimumCodeSize = kMinimumCodeSize;
    layout.clearWhenFull = false;
    const QByteArray data = GifDataBlocks(GifCodes(flat, layout));
    const GifIndexRows decoded = GifLzwRows(data, kMinimumCodeSize, flat.width(), flat.height());
    ASSERT_TRUE(decoded.whole);
    const std::vector<uchar> row(std::size_t(flat.width()), uchar(kColour));
    for (std::size_t y = 0; y < decoded.rows.size(); ++y)
        ASSERT_EQ(decoded.rows[y], row) << "row " << y;
    ExpectGiflibsRows(data, kMinimumCodeSize, flat.width(), flat.height());
}

// Every GIF file the tests and the fuzzers hold: from other encoders, and made to show faults.
TEST(GifLzw, GivesGiflibsPixelsOfEveryFileHeld)
{
    const QString root = QStringLiteral(QUENDREL_SOURCE_DIR);
    int files = 0;
    for (const QString &folder : {root + QStringLiteral("/fuzz/seeds"), root + QStringLiteral("/tests")}) {
        QDirIterator each(folder, {QStringLiteral("*.gif")}, QDir::Files, QDirIterator::Subdirectories);
        while (each.hasNext()) {
            const QString path = each.next();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
            const auto found = FirstPictureData(file.readAll());
            if (!found || found->first.minimumCodeSize < 2 || found->first.minimumCodeSize > 8 ||
                found->first.frame.width() == 0)
                continue;
            SCOPED_TRACE(qPrintable(path));
            ++files;
            const QRect frame = found->first.frame;
            // At most a few million pixels of each: the frames of millions of rows repeat themselves.
            const int rows = std::min({frame.height(), 65000, std::max(1, 4'000'000 / frame.width())});
            ExpectGiflibsRows(found->second, found->first.minimumCodeSize, frame.width(), rows);
        }
    }
    EXPECT_GT(files, 20);
}

// giflib empties its whole table of 4,096 entries at each clear code; a clear code costs the program what
// a code costs (the benchmark times it), and whatever the clear codes, the pixels are those the other
// codes give.
TEST(GifLzw, ClearCodesGiveThePixelsOfTheCodesBetweenThem)
{
    struct Case
    {
        const char *what;
        QSize size;
        int minimumCodeSize;
        bool interlaced;
        int clearsBefore; ///< clear codes before the first pixel
        int clearsAPixel; ///< clear codes before each pixel
    };
    // clang-format off
    const Case cases[] = {
        {"a megabyte of clear codes alone, then the pixel", {1, 1},     8, false, 888'888, 0},
        {"a clear code a pixel",                            {300, 200}, 8, false, 0,       1},
        {"three clear codes a pixel, interlaced",           {97, 61},   8, true,  0,       3},
        {"a clear code a pixel at the smallest code size",  {300, 200}, 2, false, 0,       1},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CodeStream stream(c.minimumCodeSize);
        const int colours = 1 << c.minimumCodeSize;
        QImage expected(c.size, QImage::Format_RGB32);
        for (int i = 0; i < c.clearsBefore; ++i)
            stream.Put(stream.Clear());
        for (const int y : GifRowOrder(c.size.height(), c.interlaced)) {
            for (int x = 0; x < c.size.width(); ++x) {
                const int index = (x * 7 + y * 3 + 1) % colours;
                expected.setPixel(x, y, ColourOf(index));
                for (int i = 0; i < c.clearsAPixel; ++i)
                    stream.Put(stream.Clear());
                stream.Put(index);
            }
        }
        stream.Put(stream.End());
        const QByteArray codes = stream.Codes();
        const Picture decoded = PictureOfFile(GifOfCodes(c.size, c.minimumCodeSize, codes, c.interlaced));
        EXPECT_TRUE(SamePixels(decoded, expected));
        ExpectGiflibsRows(GifDataBlocks(codes), c.minimumCodeSize, c.size.width(), c.size.height());
    }
}

// Clear codes at the codes' full width of 12 bits: the table filled by runs of a colour, then cleared.
TEST(GifLzw, ClearCodesTwelveBitsWideGiveThePixelsOfTheCodesBetweenThem)
{
    for (const int minimumCodeSize : {2, 8}) {
        SCOPED_TRACE(testing::Message() << "minimum code size " << minimumCodeSize);
        CodeStream stream(minimumCodeSize);
        std::vector<uchar> pixels;
        for (int run = 0; run < 20; ++run) {
            const int colour = run % (1 << minimumCodeSize);
            while (stream.Bits() < 12) {
                stream.Put(colour);
                pixels.push_back(uchar(colour));
            }
            for (int i = 0; i < 100; ++i)
                stream.Put(stream.Clear());
        }
        const QByteArray data = GifDataBlocks(stream.Codes());
        const int width = 64;
        const int rows = int(pixels.size()) / width;
        const GifIndexRows decoded = GifLzwRows(data, minimumCodeSize, width, rows);
        ASSERT_TRUE(decoded.whole);
        for (int y = 0; y < rows; ++y)
            ASSERT_TRUE(std::equal(decoded.rows[std::size_t(y)].begin(), decoded.rows[std::size_t(y)].end(),
                                   pixels.begin() + y * width))
                << "row " << y;
        ExpectGiflibsRows(data, minimumCodeSize, width, rows);
    }
}
