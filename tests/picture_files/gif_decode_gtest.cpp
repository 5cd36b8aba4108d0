#include "support/CountingFile.h"
#include "support/GifWriter.h"
#include "support/PictureAsFile.h"
#include "support/PictureBeforeAGuard.h"
#include "support/PixelFixtures.h"

#include "picture_files/GifColours.h"
#include "picture_files/GifDecode.h"
#include "picture_files/GifRows.h"
#include "picture_files/PictureBudget.h"

#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kClear = 256;
constexpr int kEnd = 257;

/// @brief LZW codes of 9 bits for data of a minimum code size of 8, packed as a GIF stores them: a
///        clear code often enough that the table never grows past 512 entries, so every code stays 9
///        bits wide whatever the decoder makes of it.
class NineBitCodes
{
public:
    /// A clear code, then `count` literal codes of the colours 0, 1, 2 ... in turn.
    void Pixels(int count)
    {
        for (int i = 0; i < count; ++i) {
            if (mySinceClear == 0 || mySinceClear == 200)
                Code(kClear);
            Code(myNext++ % 256);
        }
    }

    /// `code` as it stands, whatever it means.
    void Code(int code)
    {
        mySinceClear = code == kClear ? 1 : mySinceClear + 1;
        myBits |= quint32(code) << myBitCount;
        for (myBitCount += 9; myBitCount >= 8; myBitCount -= 8, myBits >>= 8)
            myData += char(myBits & 0xFF);
    }

    QByteArray Data() const { return myBitCount > 0 ? myData + char(myBits & 0xFF) : myData; }

private:
    QByteArray myData;
    quint32 myBits = 0;
    int myBitCount = 0;
    int mySinceClear = 0;
    int myNext = 0;
};

/// A GIF file of a `width` x `height` picture with a colour table of 256 colours, whose data are `codes`.
QByteArray GifOfCodes(int width, int height, const QByteArray &codes)
{
    const QImage indexed = IndexedNoise(width, height, 1);
    return GifFileHead(indexed) + GifDataBlocks(codes) + '\x3B';
}

/// The colours Qt's reader gave `indexed`'s colour `index`, and the program gives it still.
QRgb ColourOf(const QImage &indexed, int index)
{
    return indexed.colorTable().value(index) | 0xFF000000;
}

/// The screen a GIF file of `indexed` written with `layout` shows: the part of the frame on it, and the
/// screen's background colour (index 0, from the screen's colour table) around it.
QImage ScreenOf(const QImage &indexed, const GifLayout &layout)
{
    QImage screen(layout.screen, QImage::Format_RGB32);
    screen.fill(ColourOf(indexed, 0));
    const QRect frame(layout.frameAt, indexed.size());
    const QRect shown = frame.intersected(screen.rect());
    for (int y = shown.top(); y <= shown.bottom(); ++y)
        for (int x = shown.left(); x <= shown.right(); ++x)
            screen.setPixel(x, y, ColourOf(indexed, indexed.pixelIndex(x - frame.left(), y - frame.top())));
    return screen;
}

/// A picture of one pixel, of colour 0.
QImage OnePixel()
{
    QImage pixel = IndexedNoise(1, 1, 1);
    pixel.scanLine(0)[0] = 0;
    return pixel;
}

/// The head of a GIF file of OnePixel with a minimum code size of 2, whose image descriptor then names a
/// frame at `at` of `frameSize` on a screen of `screenSize`.
QByteArray HeadOfAFrame(QSize screenSize, QPoint at, QSize frameSize, bool interlaced, GifLayout &layout)
{
    const QImage pixel = OnePixel();
    layout.minimumCodeSize = 2;
    layout.interlaced = interlaced;
    QByteArray head = GifFileHead(pixel, layout);
    qToLittleEndian(quint16(screenSize.width()), head.data() + 6);
    qToLittleEndian(quint16(screenSize.height()), head.data() + 8);
    // The descriptor: its introducer, left, top, width, height and flags, then the minimum code size.
    char *descriptor = head.data() + head.size() - 11;
    qToLittleEndian(quint16(at.x()), descriptor + 1);
    qToLittleEndian(quint16(at.y()), descriptor + 3);
    qToLittleEndian(quint16(frameSize.width()), descriptor + 5);
    qToLittleEndian(quint16(frameSize.height()), descriptor + 7);
    return head;
}

/// A GIF file of a frame of colour 0 alone, of `frameSize` on a screen of `screenSize`: data of
/// `codes` codes after the first few, each the entry made just before it, so that a few kilobytes give
/// millions of pixels, ended by the end code.
QByteArray UniformFrame(QSize screenSize, QSize frameSize, bool interlaced, int codes)
{
    GifLayout layout;
    layout.codesPastLastPixel = codes;
    const QByteArray head = HeadOfAFrame(screenSize, {}, frameSize, interlaced, layout);
    return head + GifDataBlocks(GifCodes(OnePixel(), layout)) + '\x3B';
}

/// A first picture of `frame` on a screen of `screen`, as the walk finds it.
GifFirstPicture FrameOn(QSize screen, QRect frame, bool interlaced)
{
    GifFirstPicture first;
    first.screen = screen;
    first.frame = frame;
    first.interlaced = interlaced;
    return first;
}

} // namespace

// giflib stops at codes it cannot decode; the file does not decode then, whatever follows those codes,
// and is never taken for one the memory cannot hold.
TEST(GifDecode, DataTheDecoderStopsAtDoesNotDecode)
{
    constexpr int kWidth = 40;
    constexpr int kHeight = 30;
    constexpr int kPixels = kWidth * kHeight;
    struct Stop
    {
        const char *what;
        std::vector<int> codes; ///< in place of a pixel's code
    };
    // clang-format off
    const Stop stops[] = {
        {"a clear code, then a code that is no colour",     {kClear, 300}},
        {"a clear code, then the next entry's code",        {kClear, kEnd + 1}},
        {"an end code",                                     {kEnd}},
    };
    // clang-format on
    for (const Stop &stop : stops) {
        for (const int before : {0, 10, kPixels / 2, kPixels - 1}) {
            for (const int after : {0, 5000}) {
                SCOPED_TRACE(testing::Message()
                             << stop.what << " after " << before << " pixels, " << after << " codes after it");
                NineBitCodes codes;
                codes.Pixels(before);
                for (const int code : stop.codes)
                    codes.Code(code);
                codes.Pixels(after);
                const DecodedPicture opened = OpenedAsFile(GifOfCodes(kWidth, kHeight, codes.Data()));
                EXPECT_TRUE(opened.picture.isNull());
                EXPECT_EQ(opened.failure, OpenFailure::DoesNotDecode);
            }
        }
    }
    // The same codes without a stop give the picture.
    NineBitCodes whole;
    whole.Pixels(kPixels);
    const Picture picture = PictureOfFile(GifOfCodes(kWidth, kHeight, whole.Data()));
    ASSERT_EQ(picture.size(), QSize(kWidth, kHeight));
    const QImage indexed = IndexedNoise(kWidth, kHeight, 1);
    EXPECT_EQ(picture.pixel(kWidth - 1, kHeight - 1), ColourOf(indexed, (kPixels - 1) % 256));
}

TEST(GifDecode, DataThatEndsBeforeTheLastPixelDoesNotDecode)
{
    constexpr int kWidth = 40;
    constexpr int kHeight = 30;
    NineBitCodes codes;
    codes.Pixels(kWidth * kHeight - 1);
    const QByteArray head = GifFileHead(IndexedNoise(kWidth, kHeight, 1));
    const QByteArray data = GifDataBlocks(codes.Data());
    // clang-format off
    const std::pair<const char *, QByteArray> cases[] = {
        {"its terminator before the last pixel", head + data + '\x3B'},
        {"the file ends in the data",            head + data.chopped(1)},
        {"the file ends at the data's start",    head},
    };
    // clang-format on
    for (const auto &[what, bytes] : cases) {
        SCOPED_TRACE(what);
        const DecodedPicture opened = OpenedAsFile(bytes);
        EXPECT_TRUE(opened.picture.isNull());
        EXPECT_EQ(opened.failure, OpenFailure::DoesNotDecode);
    }
}

// Only the screen is shown: the part of the frame off it is not, and the rows below it are not decoded.
TEST(GifDecode, AFrameReachingPastTheScreenShowsThePartOnIt)
{
    struct Case
    {
        const char *what;
        QSize screen;
        QPoint at;
    };
    const QSize frame(13, 37);
    // clang-format off
    const Case cases[] = {
        {"past the right side",             {20, 50}, {9, 2}},
        {"past the bottom",                 {20, 30}, {3, 4}},
        {"past the bottom by a row",        {20, 40}, {3, 4}},
        {"past both",                       {10, 9},  {1, 1}},
        {"larger than the screen, at 0, 0", {5, 5},   {0, 0}},
        {"to the right of the screen",      {20, 50}, {20, 0}},
        {"below the screen",                {20, 30}, {0, 30}},
    };
    // clang-format on
    for (const Case &c : cases) {
        for (const bool interlaced : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (interlaced ? ", interlaced" : ""));
            const QImage indexed = IndexedNoise(frame.width(), frame.height(), 3);
            GifLayout layout;
            layout.screen = c.screen;
            layout.frameAt = c.at;
            layout.interlaced = interlaced;
            const Picture decoded = PictureOfFile(GifFile(indexed, layout));
            ASSERT_FALSE(decoded.isNull());
            EXPECT_TRUE(SamePixels(decoded, ScreenOf(indexed, layout)));
            // Nothing after the data of the last row shown is needed: not even the rest of its data.
            const int rowsShown = std::clamp(c.screen.height() - c.at.y(), 0, frame.height());
            const std::vector<int> order = GifRowOrder(frame.height(), interlaced);
            int rowsDecoded = 0;
            for (int dataRow = 0; dataRow < frame.height() && c.at.x() < c.screen.width(); ++dataRow)
                if (order[std::size_t(dataRow)] < rowsShown)
                    rowsDecoded = dataRow + 1;
            EXPECT_EQ(GifRowPlanOf(FrameOn(c.screen, QRect(c.at, frame), interlaced)).rowsDecoded, rowsDecoded);
            if (rowsDecoded < frame.height()) {
                QByteArray data;
                if (rowsDecoded > 0) {
                    QImage rowsInOrder(frame.width(), rowsDecoded, QImage::Format_Indexed8);
                    rowsInOrder.setColorTable(indexed.colorTable());
                    for (int dataRow = 0; dataRow < rowsDecoded; ++dataRow)
                        std::memcpy(rowsInOrder.scanLine(dataRow), indexed.constScanLine(order[std::size_t(dataRow)]),
                                    std::size_t(frame.width()));
                    GifLayout rowsAlone;
                    rowsAlone.endCode = false;
                    data = GifDataBlocks(GifCodes(rowsInOrder, rowsAlone)).chopped(1);
                }
                const QByteArray cut = GifFileHead(indexed, layout) + data;
                EXPECT_TRUE(SamePixels(PictureOfFile(cut), ScreenOf(indexed, layout)));
            }
        }
    }
}

// A frame's rows off the screen cost time nobody sees: where they would be worth more than the picture,
// the file is refused at once, by the probe, before any data is read.
TEST(GifDecode, AFrameWhoseHiddenRowsWouldTakeLongDoesNotDecode)
{
    // About 2,900 codes give the 200 rows of 20,000 pixels on the screen.
    const QByteArray plain = UniformFrame({200, 200}, {20000, 20000}, false, 2900);
    const Picture decoded = PictureOfFile(plain);
    ASSERT_EQ(decoded.size(), QSize(200, 200));
    QImage expected(200, 200, QImage::Format_RGB32);
    expected.fill(ColourOf(OnePixel(), 0));
    EXPECT_TRUE(SamePixels(decoded, expected));
    // Interlaced, the first three passes of the frame come before its second row.
    for (const QSize frame : {QSize(20000, 20000), QSize(65535, 65535), QSize(65535, 4100)}) {
        SCOPED_TRACE(testing::Message() << frame.width() << " x " << frame.height());
        const QByteArray interlaced = UniformFrame({200, 200}, frame, true, 10);
        EXPECT_EQ(ProbedAsFile(interlaced).failure, OpenFailure::DoesNotDecode);
        EXPECT_TRUE(PictureOfFile(interlaced).isNull());
    }
    // A frame as wide as any, a few of whose rows reach the screen, decodes those.
    const Picture wide = PictureOfFile(UniformFrame({100, 100}, {65535, 65535}, false, 4000));
    EXPECT_EQ(wide.size(), QSize(100, 100));
}

// Where the last code's string runs past the frame's last pixel, the rest of it is not shown: the screen
// around the frame shows its own colour there too.
TEST(GifDecode, TheLastCodeShowsNothingPastTheFrame)
{
    for (const bool local : {false, true}) {
        SCOPED_TRACE(local ? "a colour table of the picture's own" : "the screen's colour table");
        // Rows of colour 1 below the frame's last, so that the last code's string reaches into them.
        QImage taller = IndexedNoise(10, 9, 6);
        for (int y = 5; y < 9; ++y)
            std::memset(taller.scanLine(y) + (y == 5 ? 6 : 0), 1, y == 5 ? 4 : 10);
        const QImage frame = taller.copy(0, 0, 10, 6);
        GifLayout layout;
        layout.screen = QSize(20, 20);
        layout.frameAt = QPoint(3, 4);
        layout.localColourTable = local;
        layout.screenColours = {qRgb(1, 2, 3), qRgb(4, 5, 6)};
        const QByteArray bytes = GifFileHead(frame, layout) + GifDataBlocks(GifCodes(taller, layout)) + '\x3B';
        const Picture decoded = PictureOfFile(bytes);
        ASSERT_EQ(decoded.size(), QSize(20, 20));
        // The screen's background is colour 0 of the picture's own table where it has one.
        const QRgb around = decoded.pixel(0, 0);
        for (int x = 3; x < 13; ++x)
            EXPECT_EQ(decoded.pixel(x, 10), around) << x;
        EXPECT_TRUE(SamePixels(decoded.copy(3, 4, 10, 6), frame.convertToFormat(QImage::Format_RGB32)));
    }
}

// The probe reads the screen and the first frame's descriptor, not the picture's data.
TEST(GifDecode, TheProbeReadsTheBlocksBeforeThePictureDataAlone)
{
    const QImage indexed = IndexedNoise(1000, 1000, 9);
    CountingFile file(GifFile(indexed));
    ASSERT_GT(file.size(), 1 << 20);
    const std::optional<GifDeclaration> declared = DeclaredGif(file);
    ASSERT_TRUE(declared);
    EXPECT_EQ(declared->size, QSize(1000, 1000));
    EXPECT_EQ(declared->format, QImage::Format_RGB32);
    EXPECT_LE(file.calls, 3);
    EXPECT_EQ(file.pos(), 0);
}

TEST(GifDecode, TheRowsOfAnInterlacedFrameComeInFourPasses)
{
    for (int height = 1; height <= 40; ++height) {
        SCOPED_TRACE(height);
        const std::vector<int> order = GifRowOrder(height, true);
        for (int dataRow = 0; dataRow < height; ++dataRow)
            ASSERT_EQ(GifFrameRow(dataRow, height, true), order[std::size_t(dataRow)]) << dataRow;
        // Rows shown down to each row: the data up to the last of them.
        for (int shown = 1; shown <= height; ++shown) {
            const GifRowPlan plan = GifRowPlanOf(FrameOn(QSize(4, shown), QRect(0, 0, 4, height), true));
            int last = 0;
            for (int dataRow = 0; dataRow < height; ++dataRow)
                if (order[std::size_t(dataRow)] < shown)
                    last = dataRow;
            ASSERT_EQ(plan.rowsDecoded, last + 1) << shown << " rows shown";
        }
    }
}

// The rows of an interlaced frame's first passes below the screen are decoded but never written: the
// picture ends with the screen, so a write of them would land past its memory.
TEST(GifDecode, AnInterlacedFrameReachingBelowTheScreenWritesNothingPastThePicture)
{
    struct Case
    {
        QSize screen;
        QPoint at;
        QSize frame;
    };
    // clang-format off
    const Case cases[] = {
        {{500, 300}, {100, 200}, {640, 480}},
        {{64, 64},   {0, 1},     {64, 4000}},
        {{1024, 8},  {0, 0},     {1024, 17}},
    };
    // clang-format on
    int guarded = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width() << " x " << c.frame.height() << " at " << c.at.x() << ", "
                                        << c.at.y() << " on " << c.screen.width() << " x " << c.screen.height());
        const QImage indexed = IndexedNoise(c.frame.width(), c.frame.height(), 8);
        GifLayout layout;
        layout.screen = c.screen;
        layout.frameAt = c.at;
        layout.interlaced = true;
        // Written, and probed, before the guard is placed: what reading them maps could take its place.
        const FileOfBytes file(GifFile(indexed, layout));
        const PictureProbe probe = ProbePictureFile(file.path());
        ASSERT_EQ(probe.failure, OpenFailure::None);
        // Every row of the frame that follows the screen's last, to the frame's end.
        const std::size_t rowBytes = std::size_t(c.screen.width()) * 4;
        const PictureBeforeAGuard guard(c.screen.width(), c.screen.height(),
                                        rowBytes * std::size_t(c.at.y() + c.frame.height()));
        const Picture decoded = DecodePictureFile(file.path(), probe.bytes).picture;
        if (!guard.Holds(decoded))
            continue;
        ++guarded;
        EXPECT_TRUE(SamePixels(decoded, ScreenOf(indexed, layout)));
    }
    if (guarded == 0)
        GTEST_SKIP() << "no picture could be placed before a guard";
}

// A picture of more pixels than 16 bits of rows of 255 pixels count, whole.
TEST(GifDecode, APictureOf24MillionPixelsDecodesWhole)
{
    constexpr int kWidth = 6000;
    constexpr int kHeight = 4000;
    QImage indexed(kWidth, kHeight, QImage::Format_Indexed8);
    indexed.setColorTable(IndexedNoise(1, 1, 5).colorTable());
    for (int y = 0; y < kHeight; ++y) {
        uchar *row = indexed.scanLine(y);
        for (int x = 0; x < kWidth; ++x)
            row[x] = uchar((x / 50 + y / 40 * 3) % 256);
    }
    const Picture decoded = PictureOfFile(GifFile(indexed));
    ASSERT_EQ(decoded.size(), QSize(kWidth, kHeight));
    const QList<QRgb> colours = indexed.colorTable();
    for (int y = 0; y < kHeight; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(decoded.constScanLine(y));
        const uchar *indices = indexed.constScanLine(y);
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(row[x], colours[indices[x]] | 0xFF000000) << x << ", " << y;
    }
}

// Screens of 16384 x 16384 pixels or more do not decode, as they never have; one row less does.
TEST(GifDecode, AScreenOf16384SquarePixelsDoesNotDecode)
{
    const QImage pixel = OnePixel();
    for (const auto &[screen, decodes] : {std::pair{QSize(16384, 16384), false}, std::pair{QSize(16384, 16383), true},
                                          std::pair{QSize(32767, 8193), false}, std::pair{QSize(65535, 1), false}}) {
        SCOPED_TRACE(testing::Message() << screen.width() << " x " << screen.height());
        GifLayout layout;
        layout.minimumCodeSize = 2;
        layout.screen = screen;
        const QByteArray bytes = GifFile(pixel, layout);
        const PictureProbe probe = ProbedAsFile(bytes);
        EXPECT_EQ(probe.failure, decodes ? OpenFailure::None : OpenFailure::DoesNotDecode);
        if (decodes) {
            EXPECT_EQ(probe.size, screen);
        }
        QBuffer device;
        device.setData(bytes);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        if (!decodes) {
            EXPECT_TRUE(DecodeGif(device, kNoMemoryBound).isNull());
        }
    }
}

// A logical screen 0 wide or high takes that side from the frame's far edge.
TEST(GifDecode, AScreenSideOf0IsTheFramesFarEdge)
{
    const QRect frame(3, 2, 10, 5);
    for (const auto &[screen, canvas] : {std::pair{QSize(0, 20), QSize(13, 20)}, std::pair{QSize(20, 0), QSize(20, 7)},
                                         std::pair{QSize(0, 0), QSize(13, 7)}}) {
        SCOPED_TRACE(testing::Message() << screen.width() << " x " << screen.height());
        const GifRowPlan plan = GifRowPlanOf(FrameOn(screen, frame, false));
        EXPECT_EQ(plan.canvas, canvas);
        EXPECT_EQ(plan.shown, frame);
        EXPECT_EQ(plan.rowsDecoded, frame.height());
        const QImage indexed = IndexedNoise(frame.width(), frame.height(), 2);
        GifLayout layout;
        layout.frameAt = frame.topLeft();
        QByteArray bytes = GifFile(indexed, layout);
        qToLittleEndian(quint16(screen.width()), bytes.data() + 6);
        qToLittleEndian(quint16(screen.height()), bytes.data() + 8);
        layout.screen = canvas;
        EXPECT_TRUE(SamePixels(PictureOfFile(bytes), ScreenOf(indexed, layout)));
    }
}

// The colours of the indices about a table's end, as Qt's reader gave them: the index one past a table
// that the screen's flags size but that the file does not hold is still black.
TEST(GifColours, IndicesAboutTheTablesEndShowTheColoursQtsReaderGaveThem)
{
    const QList<QRgb> four{qRgb(10, 20, 30), qRgb(40, 50, 60), qRgb(70, 80, 90), qRgb(100, 110, 120)};
    const QRgb white = qRgb(255, 255, 255);
    const QRgb black = qRgb(0, 0, 0);
    struct Case
    {
        const char *what;
        QList<QRgb> own;
        QList<QRgb> screens;
        int screenCount;
        std::optional<int> transparent;
        std::array<QRgb, 3> ofIndex; ///< of indices 3, 4 and 5
    };
    // clang-format off
    const Case cases[] = {
        {"its own table of 4",                             four, {},   8, std::nullopt, {four[3], white, white}},
        {"the screen's table of 4",                        {},   four, 4, std::nullopt, {four[3], white, white}},
        {"no table, the screen's flags naming 4",          {},   {},   4, std::nullopt, {black, black, white}},
        {"its own table of 4, index 4 transparent",        four, {},   8, 4,            {four[3], 0x00FFFFFF, 0x00FFFFFF}},
        {"no table, index 4 transparent",                  {},   {},   4, 4,            {0, 0, 0x00FFFFFF}},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GifFirstPicture first;
        first.colours = c.own;
        first.screenColours = c.screens;
        first.screenColourCount = c.screenCount;
        first.transparent = c.transparent;
        const GifColours colours = GifColoursOf(first);
        for (int index = 3; index <= 5; ++index)
            EXPECT_EQ(colours.ofIndex[std::size_t(index)], c.ofIndex[std::size_t(index - 3)]) << "index " << index;
    }
}
