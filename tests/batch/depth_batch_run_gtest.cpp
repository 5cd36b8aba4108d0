// The depth-map batch run without a window: the depth-to-shift mapping, the pairing of the two
// folders, naming, start checks, cancel and the files it writes.

#include "BatchRunTest.h"

#include "batch/DepthBatchRun.h"

#include "support/PixelFixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

/// A picture whose red rises by 3 a column: the red found at a column of an output tells how far the
/// left-eye channel moved. Green and blue say which picture it was.
Picture RampPicture(int width, int height, int n)
{
    // The red value stays exact while 3 * x is at most 255, that is up to column 85. At a width of
    // 64 the last column holds 189. Green leaves room for n up to 12 (240).
    return PictureOf(width, height, [n](int x, int) { return qRgb(3 * x, 20 * n, 99); });
}

Picture Grey(int width, int height, int grey)
{
    return SolidPicture(width, height, qRgb(grey, grey, grey));
}

/// The shift the output of a red ramp shows at column 30 (red / blue glasses).
int ShiftAtColumn30(const Picture &image)
{
    // The sign follows from where the red came from: a shift of -2 means column 30 took its red
    // from column 32, so 96 / 3 = 32 and 30 - 32 = -2. This needs pixels that were stored without
    // loss.
    return 30 - qRed(PixelAt(image, 30, 0)) / 3;
}

/// The depth maps of the pairing tests, each a grey whose shift at depth 7 tells it apart: 0, -2, -4 ...
int MapGrey(int m)
{
    // At depth 7 a step of 34 greys is worth two columns: map 1 is 238 (shift 0), map 2 is 204
    // (-2), map 3 is 170 (-4). Map 8 reaches 0, so m must not go beyond it.
    return 238 - 34 * (m - 1);
}

class DepthBatchRunTest : public BatchRunTest
{
protected:
    // Only the three paths are set. The pairing tests depend on the remaining defaults, among them
    // a depth of 7 and sequential PNG names.
    void SetUp() override
    {
        SetUpFolders({"pictures", "maps", "dest"});
        settings.imageFolder = Path("pictures");
        settings.depthFolder = Path("maps");
        settings.destination = Path("dest");
    }
    // One letter stands for one item of the folder. The number handed to the picture maker counts
    // the letters p alone: in "pxp" the last item is picture 2, not 3.
    void Pictures(const char *pattern)
    {
        Fill("pictures", "i", pattern, [](int n) { return RampPicture(64, 4, n); });
    }
    void Maps(const char *pattern)
    {
        // The maps are as large as the pictures, so scaling has no influence on the pairing
        // results.
        Fill("maps", "i", pattern, [](int m) { return Grey(64, 4, MapGrey(m)); });
    }

    DepthBatchResult Run() { return RunDepthBatch(settings, host); }

    DepthBatchSettings settings;
};

} // namespace

TEST(DepthBatchConversion, MapsGreyToShiftBySlider)
{
    // The greys sit on both sides of a step. At slider 7 one column is worth 17 greys: 16 still
    // gives -14, 17 gives -13, 238 and 254 give 0, and 255 gives 1. At slider 6 white stays at 0,
    // unlike in the other rows, and a changed formula has to reproduce that too.
    const int greys[] = {0, 16, 17, 238, 254, 255};
    // clang-format off
    const int shifts[10][6] = {
        {-2,  -2,  -2,  0, 0, 1},
        {-4,  -4,  -4,  0, 0, 1},
        {-6,  -6,  -6,  0, 0, 1},
        {-8,  -8,  -8,  0, 0, 1},
        {-10, -10, -10, 0, 0, 1},
        {-12, -12, -12, 0, 0, 0},
        {-14, -14, -13, 0, 0, 1},
        {-16, -15, -15, -1, 0, 1},
        {-18, -17, -17, -1, 0, 1},
        {-20, -19, -19, -1, 0, 1},
    };
    // clang-format on
    const Picture ramp = RampPicture(64, 2, 1);
    for (int slider = 1; slider <= 10; ++slider) {
        for (int g = 0; g < 6; ++g) {
            DepthBatchSettings settings;
            settings.depth = slider;
            const Picture image = ConvertDepthBatchPair(ramp, Grey(64, 2, greys[g]), settings);
            ASSERT_FALSE(image.isNull());
            // Column 30 leaves room on both sides: the largest shift, -20, reads column 50 of 64
            // and a shift of 1 reads column 29, so the picture's edges do not affect the result.
            EXPECT_EQ(ShiftAtColumn30(image), shifts[slider - 1][g]) << "slider " << slider << " grey " << greys[g];
            // The right-eye channels stay the picture's.
            EXPECT_EQ(qGreen(PixelAt(image, 30, 0)), 20);
            EXPECT_EQ(qBlue(PixelAt(image, 30, 0)), 99);
        }
    }
}

TEST(DepthBatchConversion, ScalingDecidesHowMuchOfThePictureMoves)
{
    const Picture ramp = RampPicture(64, 4, 1);
    // The map is much smaller than the picture: stretched, its black reaches column 30, while at
    // its own size it covers just 8 columns and 2 rows.
    const Picture smallBlack = Grey(8, 2, 0);
    DepthBatchSettings settings;
    settings.scaleDepthmap = true;
    const Picture scaled = ConvertDepthBatchPair(ramp, smallBlack, settings);
    EXPECT_EQ(ShiftAtColumn30(scaled), -14);
    settings.scaleDepthmap = false;
    const Picture unscaled = ConvertDepthBatchPair(ramp, smallBlack, settings);
    EXPECT_EQ(scaled.size(), ramp.size());
    EXPECT_EQ(unscaled.size(), ramp.size());
    EXPECT_EQ(ShiftAtColumn30(unscaled), 0);
    // Row 3 lies below the map's two rows, so the whole pixel has to be the picture's own.
    EXPECT_EQ(PixelAt(unscaled, 30, 3), PixelAt(ramp, 30, 3));
}

TEST(DepthBatchConversion, GreyAndIndexedInputsAreNormalised)
{
    QImage greyMap(64, 2, QImage::Format_Grayscale8);
    greyMap.fill(0);
    // The ramp's 64 colours go into a palette here, which may alter them. The checks below
    // therefore rest on format and size, not on pixel values.
    const Picture indexed = Picture(RampPicture(64, 2, 1).convertToFormat(QImage::Format_Indexed8));
    DepthBatchSettings settings;
    const Picture image = ConvertDepthBatchPair(indexed, Picture(greyMap), settings);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_EQ(image.size(), QSize(64, 2));
}

TEST_F(DepthBatchRunTest, PairsTheKthPictureWithTheKthDepthMap)
{
    struct Case
    {
        const char *pictures;
        const char *maps;
        std::vector<std::pair<int, int>> pairs; ///< picture and depth-map numbers of each output
    };
    // The cases show what uses up a depth map. With "pxp" the x takes map 2, so picture 2 gets map
    // 3; with "pdp" the d is passed over and picture 2 keeps map 2. When the maps run out, the
    // last one serves the remaining pictures: five pictures and three maps end with map 3 three
    // times.
    const Case cases[] = {
        {"ppppp", "ppp", {{1, 1}, {2, 2}, {3, 3}, {4, 3}, {5, 3}}},
        {"ppp", "ppppp", {{1, 1}, {2, 2}, {3, 3}}},
        {"ppp", "hpp", {{1, 1}, {2, 2}}},
        {"hppp", "ppp", {{1, 1}, {2, 2}, {3, 3}}},
        {"pxp", "ppp", {{1, 1}, {2, 3}}},
        {"pdp", "ppp", {{1, 1}, {2, 2}}},
        {"ppp", "", {}},
        {"", "ppp", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.pictures) + " / " + c.maps);
        // The folders are made anew for each case, because items left from the case before would
        // take part in the pairing and shift it.
        for (const char *folder : {"pictures", "maps", "dest"}) {
            QDir(Path(folder)).removeRecursively();
            ASSERT_TRUE(QDir(root.path()).mkdir(QString::fromLatin1(folder)));
        }
        Pictures(c.pictures);
        Maps(c.maps);
        const DepthBatchResult result = Run();
        ASSERT_TRUE(result.started);
        // The size has to match before the loop, which indexes the written list by the expected
        // pairs.
        ASSERT_EQ(result.written.size(), qsizetype(c.pairs.size()));
        for (size_t k = 0; k < c.pairs.size(); ++k) {
            // Numbers count the files written, not the passes: "pxp" gives 00001 and 00002 with no
            // gap for the x.
            EXPECT_EQ(result.written[qsizetype(k)],
                      Path(QStringLiteral("dest/New Image %1.png").arg(k + 1, 5, 10, QLatin1Char('0'))));
            const Picture written(QImage(result.written[qsizetype(k)]).convertToFormat(QImage::Format_RGB32));
            // Green names the picture and the red shift names the map: picture 2 with map 3 reads
            // green 40 and shift -4.
            EXPECT_EQ(qGreen(PixelAt(written, 30, 0)), 20 * c.pairs[k].first) << k;
            EXPECT_EQ(ShiftAtColumn30(written), -2 * (c.pairs[k].second - 1)) << k;
        }
        EXPECT_TRUE(host.messages.isEmpty());
    }
}

TEST_F(DepthBatchRunTest, EveryPassYieldsAndTheRunEndsIdle)
{
    Pictures("pp");
    Maps("ppppp");
    ASSERT_EQ(Run().written.size(), 2);
    EXPECT_EQ(host.events, (QStringList{"begin", "end"}));
    // The longer folder sets the number of passes. With 2 pictures and 5 maps the maximum is 4,
    // progress is shown for the two pairs and then returns to 0, and the five passes yield 100
    // each after the 500 at the start.
    EXPECT_EQ(host.progressMaximum, 4);
    EXPECT_EQ(host.progress, (QList<int>{1, 2, 0}));
    EXPECT_EQ(host.yields, (QList<int>{500, 100, 100, 100, 100, 100}));
}

TEST_F(DepthBatchRunTest, OriginalNamesComeFromThePictureAndJpegFromTheCheckBox)
{
    ASSERT_TRUE(RampPicture(64, 4, 1).save(Path("pictures/beachLEFT.png")));
    ASSERT_TRUE(RampPicture(64, 4, 2).save(Path("pictures/hill.png")));
    Maps("pp");
    settings.naming.sequential = false;
    settings.naming.jpeg = true;
    const DepthBatchResult result = Run();
    // The ending LEFT is dropped whatever its case before "Converted" is added, and a name without
    // it is kept whole. The depth maps' names play no part.
    EXPECT_EQ(QDir(Path("dest")).entryList(QDir::Files, QDir::Name),
              (QStringList{"beachConverted.jpg", "hillConverted.jpg"}));
    ASSERT_EQ(result.written.size(), 2);
    QFile file(result.written[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // These three bytes open a JPEG file, so the check covers the contents and not just the
    // extension.
    EXPECT_TRUE(file.read(3).startsWith("\xFF\xD8\xFF"));
}

TEST_F(DepthBatchRunTest, StartChecksComeInOrder)
{
    Pictures("p");
    Maps("p");
    // PICTURES must be a second folder beside "pictures", so this test needs a file system that
    // tells case apart. The path check ignores case and refuses the two as the same.
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("PICTURES")));
    struct Case
    {
        QString pictures;
        QString maps;
        QString destination;
        const char *message;
    };
    // The first row leaves all three paths empty and still gets one message, which fixes the
    // order. The last row names the image folder by a detour through "..", so plain text
    // comparison would miss it.
    const Case cases[] = {
        {QString(), QString(), QString(), "Please select an image folder."},
        {Path("pictures"), QString(), QString(), "Please select a depthmap folder."},
        {Path("pictures"), Path("maps"), Path("gone"), "Please select a destination folder."},
        {Path("pictures"), Path("PICTURES"), Path("dest"), "The image and depthmap paths cannot be the same."},
        {Path("pictures"), Path("maps"), Path("dest/../pictures"),
         "The source path and destination paths cannot be the same."},
    };
    for (const Case &c : cases) {
        host = BatchHostRecorder();
        settings.imageFolder = c.pictures;
        settings.depthFolder = c.maps;
        settings.destination = c.destination;
        EXPECT_FALSE(Run().started);
        EXPECT_EQ(host.messages, QStringList(QStringLiteral("0|") + QString::fromLatin1(c.message)));
        // A refused run does not reach "begin", so there is no "end" to expect either.
        EXPECT_TRUE(host.events.isEmpty());
    }
}

TEST_F(DepthBatchRunTest, TheDepthMapFolderMayTakeTheOutputsButNeverLosesAMap)
{
    Pictures("pp");
    Maps("pp");
    settings.destination = Path("maps");
    EXPECT_EQ(Run().written.size(), 2);
    EXPECT_EQ(QDir(Path("maps")).entryList(QDir::Files).size(), 4);

    // A depth map with an output's name stops the run before it is written over.
    host = BatchHostRecorder();
    // The bytes are taken before the second run, which now finds the first run's outputs among its
    // depth maps and would reuse the name 00001. The lambda closes the file before that run
    // starts.
    const QByteArray before = [&] {
        QFile file(Path("maps/New Image 00001.png"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const DepthBatchResult again = Run();
    EXPECT_TRUE(again.written.isEmpty());
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages[0].startsWith(QStringLiteral("2|The run stopped:")));
    QFile file(Path("maps/New Image 00001.png"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(host.events, (QStringList{"begin", "end"}));
}

TEST_F(DepthBatchRunTest, AWriteThatFailsStopsTheRunWithOneMessage)
{
    Pictures("ppp");
    Maps("ppp");
    // A folder holding the second output's name makes that write fail, while the first file can
    // still be written. The third pair is not reached.
    ASSERT_TRUE(QDir(Path("dest")).mkdir(QStringLiteral("New Image 00002.png")));
    const DepthBatchResult result = Run();
    EXPECT_EQ(result.written.size(), 1);
    EXPECT_EQ(Messages(), WriteStop(Path("dest/New Image 00002.png"), kFolderInTheWay));
}

TEST_F(DepthBatchRunTest, CancelLetsThePairUnderWayFinish)
{
    Pictures("pppp");
    Maps("pppp");
    host.cancelAtItemYield = 2;
    const DepthBatchResult result = Run();
    EXPECT_EQ(result.written.size(), 2);
    // The run takes the request back when it ends, so a later run with the same host does not
    // start cancelled.
    EXPECT_FALSE(host.cancel);
    EXPECT_EQ(host.progress.last(), 0);
    EXPECT_EQ(host.events, (QStringList{"begin", "end"}));
}

TEST_F(DepthBatchRunTest, ACancelWhileAFileIsWrittenLetsThatFileFinish)
{
    Pictures("ppp");
    Maps("ppp");
    const QString first = Path("dest/New Image 00001.png");
    // Starting as true makes the later check fail if the callback is not reached at all.
    bool firstFileThere = true;
    // The first pass's progress is shown just before its file is written: the first wait after it is
    // the write's.
    host.whileAwaiting = [&] {
        if (host.progress == QList<int>{1} && !host.cancel) {
            firstFileThere = QFile::exists(first);
            host.cancel = true;
        }
    };
    const DepthBatchResult result = Run();
    EXPECT_FALSE(firstFileThere);
    ASSERT_EQ(result.written, QStringList(first));
    EXPECT_EQ(QDir(Path("dest")).entryList(QDir::Files), QStringList{"New Image 00001.png"});
    const Picture written(QImage(first).convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(qGreen(PixelAt(written, 30, 0)), 20);
    EXPECT_EQ(ShiftAtColumn30(written), 0);
    EXPECT_FALSE(host.cancel);
    EXPECT_EQ(host.events, (QStringList{"begin", "end"}));
}

TEST_F(DepthBatchRunTest, DecodingAheadWritesTheSameFiles)
{
    Pictures("pxpp");
    Maps("ppp");
    const DepthBatchResult ahead = Run();
    // The images are loaded into memory now, because the second run writes to the same paths and
    // replaces these files.
    QList<QImage> first;
    for (const QString &path : ahead.written)
        first << QImage(path);
    settings.overlap = false;
    host = BatchHostRecorder();
    const DepthBatchResult plain = Run();
    ASSERT_EQ(plain.written, ahead.written);
    for (qsizetype k = 0; k < first.size(); ++k)
        EXPECT_EQ(QImage(plain.written[k]), first[k]);
}
