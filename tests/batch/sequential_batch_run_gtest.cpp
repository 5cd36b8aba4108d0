// The sequential-frames run without a window: the picker's search, the sliding pairs, numbering,
// frame sizes, start checks, cancel and failed writes.

#include "BatchRunTest.h"

#include "batch/SequentialBatchRun.h"

#include "support/PixelFixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

/// The colour of the n-th frame: each channel says which frame it was.
QRgb FrameColour(int n)
{
    // Channels hold 8 bits, so n may go up to 8 (30 * 8 = 240); at 9 the blue would be 270 and
    // wrap. Frame 2 is (20, 40, 60).
    return qRgb(10 * n, 20 * n, 30 * n);
}

/// What red / blue glasses (code 0) make of frames l and r: red from the left, green and blue from the right.
QRgb PairColour(int l, int r)
{
    // For example, PairColour(1, 2) is (10, 40, 60): red 10 from frame 1, green and blue from
    // frame 2. Swapping l and r gives another colour, so a run that mixed up the two views would
    // show.
    return qRgb(qRed(FrameColour(l)), qGreen(FrameColour(r)), qBlue(FrameColour(r)));
}

QRgb PixelOfFile(const QString &path, int x = 0, int y = 0)
{
    // A file that is missing or does not load gives 0, whose alpha is 0. Expected colours come
    // from qRgb and have alpha 255, so such a file cannot match one by chance. The OR binds
    // tighter than the ?: and applies to the loaded pixel alone.
    const QImage image(path);
    return image.isNull() ? 0 : image.pixel(x, y) | 0xFF000000u;
}

// Each test fills the frames folder, adjusts settings where it needs to, calls Run and then
// compares three things: the returned list, the files in dest and what host recorded. Since frame
// colours are distinct, one pixel of an output tells which two frames made it.
class SequentialBatchRunTest : public BatchRunTest
{
protected:
    void SetUp() override
    {
        // The start index keeps its default here; the pairing test is the one that sets it.
        SetUpFolders({"frames", "dest"});
        settings.source = Path("frames");
        settings.destination = Path("dest");
    }
    QString Dest(int number) const
    {
        // Pads to five digits, so 1 gives "New Image 00001.png". The suffix is fixed to .png,
        // which is why the JPEG test spells out its names.
        return Path(QStringLiteral("dest/New Image %1.png").arg(number, 5, 10, QLatin1Char('0')));
    }

    /// Fills the frames folder from a pattern (see Fill): each frame 8 x 6, FrameColour of its number.
    void Frames(const char *pattern)
    {
        // Frames are numbered from 1 and the p items alone take a number, so in "ppxpp" the
        // picture after the x is frame 3, although it is the fourth item.
        Fill("frames", "item", pattern, [](int frame) { return SolidPicture(8, 6, FrameColour(frame)); });
    }

    // Hidden files are listed too, so a partly written file left under a hidden name would show up
    // in the comparisons. Folders are not listed.
    QStringList Outputs() const { return QDir(Path("dest")).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    SequentialBatchResult Run() { return RunSequentialBatch(settings, host); }

    SequentialBatchSettings settings;
};

} // namespace

TEST_F(SequentialBatchRunTest, ThePickerTakesTheFirstPairThatLoads)
{
    struct Case
    {
        const char *pattern;
        // The 1-based position of the left item among the folder's items, not a frame number. In
        // "pxpp" the pairs at 1 and 2 both include the x, so the pick is 3, whose left picture is
        // frame 2. In "xxxpp" the first good pair would start at 4, and that folder is refused.
        // "hp" has two items, so it passes the count and fails as invalid, while "p" fails the
        // count.
        int startIndex; ///< 0: refused
        int leftFrame;  ///< the frame number shown left when accepted
        const char *message;
        int icon;
    };
    // clang-format off
    const Case cases[] = {
        {"pp",     1, 1, "", 0},
        {"ppp",    1, 1, "", 0},
        {"hpp",    2, 1, "", 0},
        {"xpp",    2, 1, "", 0},
        {"xxpp",   3, 1, "", 0},
        {"pxpp",   3, 2, "", 0},
        {"dpp",    2, 1, "", 0},
        {"",       0, 0, "The source folder must contain at least 2 pictures.", 0},
        {"p",      0, 0, "The source folder must contain at least 2 pictures.", 0},
        {"hp",     0, 0, "Invalid pictures files.", 2},
        {"xxx",    0, 0, "Invalid pictures files.", 2},
        {"xxxpp",  0, 0, "Invalid pictures files.", 2},
        {"pxp",    0, 0, "Invalid pictures files.", 2},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        // SetUp runs once for the whole table, so the folder is rebuilt for each pattern. Items
        // left from the case before would shift the positions.
        QDir(Path("frames")).removeRecursively();
        // mkdir returns false for a folder that already exists, so this also catches a removal
        // that did not work.
        ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("frames")));
        Frames(c.pattern);
        const SequentialPick pick = PickSequentialFrames(Path("frames"));
        EXPECT_EQ(pick.startIndex, c.startIndex);
        EXPECT_EQ(pick.message, QString::fromLatin1(c.message));
        EXPECT_EQ(pick.icon, c.icon);
        // A refusal must hand back no pictures at all, not even the one that may have loaded.
        EXPECT_EQ(pick.left.isNull(), c.startIndex == 0);
        EXPECT_EQ(pick.right.isNull(), c.startIndex == 0);
        if (c.startIndex > 0) {
            EXPECT_EQ(PixelAt(pick.left, 0, 0), FrameColour(c.leftFrame));
            // The right picture is the item directly after the left one, so its frame number is
            // one higher.
            EXPECT_EQ(PixelAt(pick.right, 0, 0), FrameColour(c.leftFrame + 1));
        }
    }
}

TEST_F(SequentialBatchRunTest, EachFrameIsPairedWithTheNextAndNumberedWithoutGaps)
{
    struct Case
    {
        const char *pattern;
        int startIndex;
        // An item that is no picture is passed over and the last good frame stays as the left one:
        // "ppxpp" pairs 2 with 3 across the x. The outputs still count 1, 2, 3, because the number
        // grows with files written and not with items read.
        std::vector<std::pair<int, int>> pairs; ///< frame numbers of each output, in order
    };
    const Case cases[] = {
        {"pp", 1, {{1, 2}}},
        {"pppp", 1, {{1, 2}, {2, 3}, {3, 4}}},
        {"hppp", 2, {{1, 2}, {2, 3}}},
        {"ppxpp", 1, {{1, 2}, {2, 3}, {3, 4}}},
        {"ppdhp", 1, {{1, 2}, {2, 3}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        // dest is emptied as well. Otherwise an output of the case before could be read as one of
        // this case.
        for (const char *folder : {"frames", "dest"}) {
            QDir(Path(folder)).removeRecursively();
            ASSERT_TRUE(QDir(root.path()).mkdir(QString::fromLatin1(folder)));
        }
        Frames(c.pattern);
        settings.startIndex = c.startIndex;
        const SequentialBatchResult result = Run();
        ASSERT_TRUE(result.started);
        // This must stop the test on a mismatch, because the loop below indexes written by the
        // expected pairs. The message lists what is really in dest.
        ASSERT_EQ(result.written.size(), qsizetype(c.pairs.size())) << qPrintable(Outputs().join(", "));
        for (size_t n = 0; n < c.pairs.size(); ++n) {
            EXPECT_EQ(result.written[qsizetype(n)], Dest(int(n) + 1));
            EXPECT_EQ(PixelOfFile(Dest(int(n) + 1)), PairColour(c.pairs[n].first, c.pairs[n].second)) << n;
        }
        // Passing over an item that does not load is silent: no message reaches the user.
        EXPECT_EQ(host.messages, QStringList());
    }
}

TEST_F(SequentialBatchRunTest, TheRunYieldsAndReportsProgressAsTheWindowExpects)
{
    // The third item does not load, which separates progress by item position from progress by
    // files written: two outputs, reported at positions 2 and 4.
    Frames("ppxp");
    ASSERT_EQ(Run().written.size(), 2);
    EXPECT_EQ(host.events, (QStringList{"begin", "end"}));
    EXPECT_EQ(host.progressMaximum, 3);
    // Items 2 and 4 gave outputs; the run ends at 0.
    EXPECT_EQ(host.progress, (QList<int>{2, 4, 0}));
    // There are three waits of 100 for two outputs, so the waits do not simply follow the files
    // written.
    EXPECT_EQ(host.yields, (QList<int>{1, 100, 100, 100}));
}

TEST_F(SequentialBatchRunTest, JpegCompressionWritesJpegFiles)
{
    Frames("ppp");
    settings.jpeg = true;
    const SequentialBatchResult result = Run();
    ASSERT_EQ(result.written.size(), 2);
    EXPECT_EQ(Outputs(), (QStringList{"New Image 00001.jpg", "New Image 00002.jpg"}));
    // The names alone would not prove the format, so the content is read as well.
    QFile file(result.written[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A JPEG file begins with the bytes FF D8 FF.
    EXPECT_TRUE(file.read(3).startsWith("\xFF\xD8\xFF"));
}

TEST_F(SequentialBatchRunTest, TheLeftViewKeepsTheFirstFramesSizeWithWhiteOutsideASmallerFrame)
{
    // Saved by hand because Frames makes pictures of one size. The names a, b, c set the order of
    // the frames.
    ASSERT_TRUE(SolidPicture(8, 6, FrameColour(1)).save(Path("frames/a.png")));
    ASSERT_TRUE(SolidPicture(4, 3, FrameColour(2)).save(Path("frames/b.png")));
    ASSERT_TRUE(SolidPicture(10, 10, FrameColour(3)).save(Path("frames/c.png")));
    const SequentialBatchResult result = Run();
    ASSERT_EQ(result.written.size(), 2);
    // The second pair's left view is frame 2 on the first frame's 8 x 6, white beyond frame 2.
    const QImage second(result.written[1]);
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(second.pixel(0, 0) | 0xFF000000u, PairColour(2, 3));
    // Red comes from the left view, so this channel alone shows the white border: (6, 4) lies
    // outside the 4 x 3 frame but inside 8 x 6. Green and blue there belong to frame 3.
    EXPECT_EQ(qRed(second.pixel(6, 4)), 255);
    // The last pixel of the 4 x 3 frame still has its own red, 20, so the frame is placed at the
    // top left and not stretched.
    EXPECT_EQ(qRed(second.pixel(3, 2)), qRed(FrameColour(2)));
    EXPECT_EQ(host.shownLeft.size(), QSize(8, 6));
    // The right picture keeps its own size; the first frame's size binds the left view only.
    EXPECT_EQ(host.shownRight.size(), QSize(10, 10));
}

TEST(SequentialLeftView, NormalisesGreyAndIndexedFramesAndFillsWhite)
{
    // Grey and indexed frames store one byte per pixel, so their bytes cannot be taken over as
    // 32-bit colours. Both must come out as RGB32 with the colours they had.
    QImage grey(4, 3, QImage::Format_Grayscale8);
    grey.fill(90);
    const QImage indexed = SolidPicture(4, 3, qRgb(1, 2, 3)).convertToFormat(QImage::Format_Indexed8);
    for (const QImage &frame : {grey, indexed}) {
        const Picture view = SequentialLeftView(Picture(frame), QSize(6, 5));
        EXPECT_EQ(view.format(), QImage::Format_RGB32);
        EXPECT_EQ(view.size(), QSize(6, 5));
        EXPECT_EQ(PixelAt(view, 1, 1), frame.pixel(1, 1) | 0xFF000000u);
        EXPECT_EQ(PixelAt(view, 5, 4), qRgb(255, 255, 255));
        // (4, 0) is the first column right of the 4 x 3 frame, in a row the frame does cover, so
        // the border is checked at the frame's edge as well as in the far corner.
        EXPECT_EQ(PixelAt(view, 4, 0), qRgb(255, 255, 255));
    }
    const Picture same = SolidPicture(6, 5, qRgb(4, 5, 6));
    // constBits does not detach, so equal pointers mean that this picture, which already fits,
    // came back sharing its pixels without a copy.
    EXPECT_EQ(SequentialLeftView(same, QSize(6, 5)).constBits(), same.constBits());
}

TEST_F(SequentialBatchRunTest, ASecondRunPairsTheSameFramesAgain)
{
    Frames("pppp");
    ASSERT_EQ(Run().written.size(), 3);
    // The colours are kept as values because the second run's results are read from the same file
    // names.
    QList<QRgb> first;
    for (int n = 1; n <= 3; ++n)
        first << PixelOfFile(Dest(n));
    // A fresh recorder, so that nothing the first run left in host can affect the second.
    BatchHostRecorder again;
    const SequentialBatchResult result = RunSequentialBatch(settings, again);
    ASSERT_EQ(result.written.size(), 3);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(PixelOfFile(Dest(n)), first[n - 1]) << n;
}

TEST_F(SequentialBatchRunTest, StartChecksComeInOrderAndLeaveEverythingAlone)
{
    Frames("pp");
    struct Case
    {
        QString source;
        QString destination;
        const char *message;
    };
    const Case cases[] = {
        {QString(), Path("dest"), "Please select a source folder."},
        {Path("gone"), Path("dest"), "Please select a source folder."},
        {Path("frames"), QString(), "Please select a destination folder."},
        {Path("frames"), Path("frames"), "The source path and destination path cannot be the same."},
        {Path("frames"), Path("FRAMES"), "The source path and destination path cannot be the same."},
        {Path("frames"), Path("dest/../frames"), "The source path and destination path cannot be the same."},
    };
    // On a file system that tells case apart, FRAMES is a separate, existing folder, and the
    // refusal shows that the comparison ignores case. Where case is ignored, mkdir fails and stops
    // the test here.
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("FRAMES")));
    for (const Case &c : cases) {
        // Resets the record, so the messages compared below are those of this case alone.
        host = BatchHostRecorder();
        settings.source = c.source;
        settings.destination = c.destination;
        const SequentialBatchResult result = Run();
        EXPECT_FALSE(result.started);
        EXPECT_EQ(host.messages, QStringList(QStringLiteral("0|") + QString::fromLatin1(c.message)));
        // A refused start comes before "begin", so the window never enters its running look and
        // needs no "end".
        EXPECT_TRUE(host.events.isEmpty());
    }
    EXPECT_TRUE(Outputs().isEmpty());
}

TEST_F(SequentialBatchRunTest, CancelLetsTheItemUnderWayFinish)
{
    Frames("pppp");
    host.cancelAtItemYield = 1;
    const SequentialBatchResult result = Run();
    EXPECT_EQ(result.written.size(), 1);
    EXPECT_EQ(host.events, (QStringList{"begin", "end"}));
    EXPECT_EQ(host.progress.last(), 0);
    // The run clears the cancel request itself, so the host can be used for another run.
    EXPECT_FALSE(host.cancel);
}

TEST_F(SequentialBatchRunTest, ACancelWhileAFileIsWrittenLetsThatFileFinish)
{
    Frames("pppp");
    // Starts as true so that the check below fails if the hook never gets to run.
    bool firstFileThere = true;
    // The first item's progress is shown just before its file is written: the first wait after it is
    // the write's.
    host.whileAwaiting = [&] {
        // Progress is exactly {2} between the first item's report and the second's. The test on
        // cancel keeps a later wait from overwriting firstFileThere.
        if (host.progress == QList<int>{2} && !host.cancel) {
            firstFileThere = QFile::exists(Dest(1));
            host.cancel = true;
        }
    };
    const SequentialBatchResult result = Run();
    EXPECT_FALSE(firstFileThere);
    EXPECT_EQ(result.written, QStringList(Dest(1)));
    // Hidden files count too, so this also shows that no partial file was left behind.
    EXPECT_EQ(Outputs(), QStringList{"New Image 00001.png"});
    EXPECT_EQ(PixelOfFile(Dest(1)), PairColour(1, 2));
    EXPECT_FALSE(host.cancel);
    EXPECT_EQ(host.events, (QStringList{"begin", "end"}));
}

TEST_F(SequentialBatchRunTest, AFolderEmptiedAfterThePickEndsTheRunInTheIdleLook)
{
    // The frames folder exists but nothing was put in it, so the start checks pass and the run
    // finds no items. "begin" must still be matched by "end".
    const SequentialBatchResult result = Run();
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.written.isEmpty());
    EXPECT_EQ(host.events, (QStringList{"begin", "end"}));
}

TEST_F(SequentialBatchRunTest, AWriteThatFailsStopsTheRunWithOneMessage)
{
    Frames("pppp");
    // A folder in the way of the second output: that file cannot be written.
    ASSERT_TRUE(QDir(Path("dest")).mkdir(QStringLiteral("New Image 00002.png")));
    const SequentialBatchResult result = Run();
    // Four frames would give three outputs. The first stays, the second fails and the third is not
    // tried.
    EXPECT_EQ(result.written, QStringList(Dest(1)));
    EXPECT_EQ(Messages(), WriteStop(Path("dest/New Image 00002.png"), kFolderInTheWay));
    EXPECT_EQ(host.events, (QStringList{"begin", "end"}));
}

TEST_F(SequentialBatchRunTest, ADestinationThatIsTheSourceByAnotherPathIsRefused)
{
    // The destination reached through a link to the frames folder: the same folder by canonical path.
    Frames("pp");
    // One frame now bears the name of the first output, the very file a run into the alias would
    // write.
    ASSERT_TRUE(QFile::rename(Path("frames/item00.png"), Path("frames/New Image 00001.png")));
    ASSERT_TRUE(QFile::link(Path("frames"), Path("alias")));
    // The two paths differ as text, so comparing them without following the link would not find
    // them equal.
    settings.destination = Path("alias");
    const SequentialBatchResult result = Run();
    EXPECT_FALSE(result.started);
    EXPECT_EQ(host.messages, QStringList(QStringLiteral("0|The source path and destination path cannot be the same.")));
}
