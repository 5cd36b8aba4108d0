// The dual batch run without a window: pairing, naming, start checks, cancel and the files it writes.

#include "BatchRunTest.h"

#include "app/Exceptions.h"
#include "app/WorkPool.h"
#include "batch/BatchFolder.h"
#include "batch/BatchOutputName.h"
#include "batch/BatchPassMemory.h"
#include "batch/DualBatchRun.h"
#include "picture_files/OpenMPOFile.h"
#include "picture_files/PictureFileIO.h"

#include "support/FileSizeLimit.h"
#include "support/PixelFixtures.h"
#include "support/ScriptedUiServices.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

/// The colour of the n-th left picture: its red says which it was.
QRgb LeftColour(int n)
{
    // The n-th red is 10 * n, so n can go up to 25. Green and blue are fixed and differ from the
    // right pictures' values, which shows from which side a channel was taken.
    return qRgb(10 * n, 200, 7);
}

/// The colour of the n-th right picture: its blue says which it was.
QRgb RightColour(int n)
{
    return qRgb(3, 100, 10 * n);
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    // Opening for writing empties a file that is already there. A failed assertion leaves this
    // helper only; the calling test goes on.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void SavePicture(const Picture &picture, const QString &path)
{
    ASSERT_TRUE(picture.save(path)) << qPrintable(path);
}

QByteArray JpegBytes(const Picture &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG is lossy even at quality 95, so colours that passed through here are compared with
    // bounds or a tolerance, not for equality.
    picture.save(&buffer, "JPEG", 95);
    return bytes;
}

/// Two pictures in one file, each beginning FF D8 FF E1 as camera pictures do.
QByteArray MpoFileOf(const Picture &left, const Picture &right)
{
    // A marker segment of 10 bytes: FF E1, the length 8 (its own two bytes and the six of
    // "Exif\0\0"), then the text. The length is given because of the zero bytes inside. The
    // literal is split because the E of "Exif" is a hex digit and would be read as part of \x08.
    const QByteArray exif = QByteArray("\xFF\xE1\x00\x08"
                                       "Exif\0\0",
                                       10);
    // The segment goes in after the first two bytes, FF D8, so each picture then begins FF D8 FF
    // E1.
    auto withExif = [&exif](const QByteArray &jpeg) { return jpeg.left(2) + exif + jpeg.mid(2); };
    return withExif(JpegBytes(left)) + withExif(JpegBytes(right));
}

QStringList FileNames(const QString &folder)
{
    // Hidden files are listed too, so a leftover with a leading dot would show up. Folders are
    // not, so a folder standing in the way of an output does not count as a file.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QRgb PixelOfFile(const QString &path)
{
    const QImage image(path);
    // A missing or unreadable file gives 0, which matches none of the test colours. It would pass
    // a check for an upper bound, so such checks need the file list checked beside them.
    return image.isNull() ? 0 : image.pixel(0, 0);
}

/// @brief Folders of one test: left, right and destination.
class DualBatchRunTest : public BatchRunTest
{
protected:
    // The source mode is left at its default, which the pairing tests use as two folders. The
    // tests of the other modes set it themselves.
    void SetUp() override
    {
        SetUpFolders({"left", "right", "dest"});
        settings.leftFolder = Path("left");
        settings.rightFolder = Path("right");
        settings.destination = Path("dest");
    }
    void LeftPictures(int count)
    {
        // The run takes files in the order of their names as text, so numbers and positions agree
        // up to 9 only: l10 would come before l2.
        for (int n = 1; n <= count; ++n)
            SavePicture(SolidPicture(8, 6, LeftColour(n)), Path(QStringLiteral("left/l%1.png").arg(n)));
    }
    void RightPictures(int count)
    {
        for (int n = 1; n <= count; ++n)
            SavePicture(SolidPicture(8, 6, RightColour(n)), Path(QStringLiteral("right/r%1.png").arg(n)));
    }
    DualBatchResult Run() { return RunDualBatch(settings, host); }
    QString Dest(const QString &name) const { return Path(QStringLiteral("dest/") + name); }

    DualBatchSettings settings;
};

} // namespace

// ---- Output names

TEST(BatchOutputName, FollowsTheNamingChoiceAndTheFormat)
{
    // Five digits are a minimum, so 123456 is not cut. With original names the counter has no
    // effect: the name is cut at its first dot, an ending "left" is dropped whatever its case, and
    // "Converted" is added. "LEFT_001" keeps its LEFT because it is not at the end, and "left.jpg"
    // leaves nothing but "Converted".
    struct Case
    {
        bool sequential;
        bool jpeg;
        int counter;
        const char *source;
        const char *expected;
    };
    // clang-format off
    const Case cases[] = {
        {true,  false, 1,      "IMG_1.JPG",         "New Image 00001.png"},
        {true,  true,  42,     "IMG_1.JPG",         "New Image 00042.jpg"},
        {true,  false, 123456, "x.jpg",             "New Image 123456.png"},
        {false, false, 1,      "IMG_0042_Left.JPG", "IMG_0042_Converted.png"},
        {false, false, 1,      "beach.2019.jpg",    "beachConverted.png"},
        {false, false, 1,      "left.jpg",          "Converted.png"},
        {false, false, 1,      "LEFT_001.jpg",      "LEFT_001Converted.png"},
        {false, true,  7,      "ShotLeFt.jpeg",     "ShotConverted.jpg"},
        {false, false, 1,      "eft.jpg",           "eftConverted.png"},
        {false, false, 1,      "noextension",       "noextensionConverted.png"},
    };
    // clang-format on
    for (const Case &c : cases) {
        BatchNaming naming;
        naming.sequential = c.sequential;
        naming.jpeg = c.jpeg;
        EXPECT_EQ(BatchOutputName(naming, c.counter, QString::fromLatin1(c.source)), QString::fromLatin1(c.expected))
            << c.source;
    }
}

TEST(BatchNameRegister, ALaterItemWithATakenNameGetsANumber)
{
    // One register has to serve a whole run, since it numbers a name by what it has handed out
    // before.
    BatchNameRegister names;
    EXPECT_EQ(names.Take(QStringLiteral("shotConverted.png")), QStringLiteral("shotConverted.png"));
    EXPECT_EQ(names.Take(QStringLiteral("shotConverted.png")), QStringLiteral("shotConverted 2.png"));
    // Names differing only in case count as the same, as they would collide on some file systems.
    // The item keeps its own spelling, and the number goes before the extension.
    EXPECT_EQ(names.Take(QStringLiteral("ShotConverted.PNG")), QStringLiteral("ShotConverted 3.PNG"));
    EXPECT_EQ(names.Take(QStringLiteral("otherConverted.png")), QStringLiteral("otherConverted.png"));
}

// ---- Listing and item search

TEST(BatchFolder, ListsEveryItemSortedByNameWithHiddenAndFoldersUnusable)
{
    QTemporaryDir dir;
    // A.jpg and a.jpg have to exist side by side, so this test needs a file system that tells case
    // apart. They also show the tie rule: order ignores case first, then the capital comes first.
    for (const char *name : {"b.jpg", "A.jpg", "a.jpg", ".hidden", "C.png"})
        WriteFile(dir.filePath(QString::fromLatin1(name)), "x");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const QList<BatchFolderItem> items = ListBatchFolder(dir.path());
    QStringList names;
    QList<bool> usable;
    for (const BatchFolderItem &item : items) {
        names << item.name;
        usable << item.usable;
    }
    EXPECT_EQ(names, (QStringList{".hidden", "A.jpg", "a.jpg", "b.jpg", "C.png", "sub"}));
    // Hidden files and folders stay in the list as unusable items rather than being dropped. They
    // keep a position, which the search for the next usable item counts.
    EXPECT_EQ(usable, (QList<bool>{false, true, true, true, true, false}));
    // A folder that does not exist gives an empty list, the same as an empty folder.
    EXPECT_TRUE(ListBatchFolder(dir.filePath(QStringLiteral("missing"))).isEmpty());
}

TEST(BatchFolder, TheSearchStopsAtAUsableItemOrAtTheLastPosition)
{
    struct Case
    {
        QList<bool> usable;
        int from;
        int expected;
    };
    // Positions count from 1. From 2 in {true, false, true} the search moves on to 3. In {true,
    // true, false} it returns 3 although that item is unusable, so a caller has to look at the
    // item found before using it.
    const Case cases[] = {
        {{true, false, true}, 1, 1}, {{true, false, true}, 2, 3},  {{false, false, true}, 1, 3},
        {{true, true, false}, 3, 3}, {{true, false, false}, 2, 3},
    };
    for (const Case &c : cases) {
        QList<BatchFolderItem> items;
        for (bool usable : c.usable)
            items.append({QStringLiteral("x"), QStringLiteral("x"), usable});
        EXPECT_EQ(FindUsableItem(items, c.from), c.expected) << c.from;
    }
}

TEST(BatchFolder, SameFolderByTextIgnoringCaseOrByCanonicalPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("real")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("real")), dir.filePath(QStringLiteral("link"))));
    // These two paths need not exist: equal text apart from case is enough.
    EXPECT_TRUE(IsSameFolder(QStringLiteral("/Pictures/Left"), QStringLiteral("/pictures/left")));
    EXPECT_TRUE(IsSameFolder(dir.filePath(QStringLiteral("real")), dir.filePath(QStringLiteral("link"))));
    EXPECT_TRUE(IsSameFolder(dir.filePath(QStringLiteral("real")), dir.filePath(QStringLiteral("real/."))));
    // Folders that do not exist have an empty canonical path. Two empty results must not count as
    // a match, or any two missing folders would be the same.
    EXPECT_FALSE(IsSameFolder(dir.filePath(QStringLiteral("gone1")), dir.filePath(QStringLiteral("gone2"))));
    EXPECT_FALSE(IsSameFolder(dir.filePath(QStringLiteral("real")), dir.path()));
}

// ---- Start checks

TEST_F(DualBatchRunTest, StartChecksRunInOrderAndRefuseWithTheirMessage)
{
    // Rows with several faults fix the order: three empty paths report the left folder, and "left"
    // three times reports equal sources before the destination. The right folder matters for two
    // folders only, so the MPO row with left and right equal passes. The right folder may also be
    // the destination, while the left may not.
    struct Case
    {
        DualSource source;
        const char *left;
        const char *right;
        const char *dest;
        const char *message;
    };
    // clang-format off
    const Case cases[] = {
        {DualSource::DualFolders, "",      "",      "",      "Please select a left source folder."},
        {DualSource::MpoFiles,    "",      "",      "",      "Please select a .MPO source folder."},
        {DualSource::SideBySide,  "",      "",      "",      "Please select a side-by-side source folder."},
        {DualSource::DualFolders, "gone",  "right", "dest",  "Please select a left source folder."},
        {DualSource::DualFolders, "left",  "",      "",      "Please select a right source folder."},
        {DualSource::MpoFiles,    "left",  "",      "",      "Please select a destination folder."},
        {DualSource::DualFolders, "left",  "right", "",      "Please select a destination folder."},
        {DualSource::DualFolders, "left",  "left",  "left",  "The left and right source paths cannot be the same."},
        {DualSource::DualFolders, "left",  "link",  "dest",  "The left and right source paths cannot be the same."},
        {DualSource::DualFolders, "left",  "right", "left",  "The source path and destination paths cannot be the same."},
        {DualSource::SideBySide,  "left",  "left",  "left",  "The source path and destination paths cannot be the same."},
        {DualSource::DualFolders, "left",  "right", "right", ""},
        {DualSource::MpoFiles,    "left",  "left",  "dest",  ""},
    };
    // clang-format on
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("left")), Path(QStringLiteral("link"))));
    for (const Case &c : cases) {
        // Each row works on a copy, so the fixture's settings stay as they were for the run below
        // the loop.
        DualBatchSettings s = settings;
        s.source = c.source;
        // An empty name stays an empty path, as when no folder has been chosen, while "gone" is a
        // path to a folder that was not created.
        auto path = [this](const char *name) { return *name ? Path(QString::fromLatin1(name)) : QString(); };
        s.leftFolder = path(c.left);
        s.rightFolder = path(c.right);
        s.destination = path(c.dest);
        EXPECT_EQ(DualBatchStartCheck(s), QString::fromLatin1(c.message)) << c.left << " " << c.right << " " << c.dest;
    }
    // The check is now seen through a whole run: its text reaches the host as a message, and the
    // run stops before "begin".
    settings.destination.clear();
    const DualBatchResult result = Run();
    EXPECT_FALSE(result.started);
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("0|Please select a destination folder.")});
    EXPECT_TRUE(host.events.isEmpty());
}

// ---- Mode 0 pairing

TEST_F(DualBatchRunTest, FiveLeftAndThreeRightGiveFiveFilesTheLastTwoWithTheThirdRight)
{
    LeftPictures(5);
    RightPictures(3);
    // The hidden file sorts first and takes position 1 on the left. The search steps over it, and
    // l1 still meets r1.
    WriteFile(Path(QStringLiteral("left/.hidden")), "not a picture");
    const DualBatchResult result = Run();
    ASSERT_EQ(result.written.size(), 5);
    // clang-format off
    const int expectedRight[] = {1, 2, 3, 3, 3};
    // clang-format on
    for (int n = 1; n <= 5; ++n) {
        // The name is built with at least five digits, filled up with zeros: n = 3 gives "New
        // Image 00003.png".
        const QRgb pixel = PixelOfFile(Dest(QStringLiteral("New Image %1.png").arg(n, 5, 10, QLatin1Char('0'))));
        EXPECT_EQ(qRed(pixel), qRed(LeftColour(n))) << n;
        EXPECT_EQ(qBlue(pixel), qBlue(RightColour(expectedRight[n - 1]))) << n;
    }
    // The left folder has six items with the hidden one, and the maximum is one less. Progress
    // counts the five pairs and then goes back to 0.
    EXPECT_EQ(host.progressMaximum, 5);
    EXPECT_EQ(host.progress, (QList<int>{1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(host.events, (QStringList{"begin", "end"}));
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_F(DualBatchRunTest, ThreeLeftAndFiveRightGiveThreeFiles)
{
    LeftPictures(3);
    RightPictures(5);
    const DualBatchResult result = Run();
    EXPECT_EQ(FileNames(settings.destination),
              (QStringList{"New Image 00001.png", "New Image 00002.png", "New Image 00003.png"}));
    EXPECT_EQ(result.written.size(), 3);
    // The longer right folder sets the number of passes: the two without a left picture write
    // nothing but still yield.
    EXPECT_EQ(host.itemYields, 5);
}

TEST_F(DualBatchRunTest, AHiddenItemShiftsOnlyItsOwnSide)
{
    SavePicture(SolidPicture(8, 6, LeftColour(1)), Path(QStringLiteral("left/a.png")));
    WriteFile(Path(QStringLiteral("left/a_hidden_follows")), "");
    // The file takes its hidden name here. It sorts before a.png, so the left pictures stand at
    // positions 2 and 3 while the right ones stand at 1 and 2.
    QFile::rename(Path(QStringLiteral("left/a_hidden_follows")), Path(QStringLiteral("left/.b")));
    SavePicture(SolidPicture(8, 6, LeftColour(2)), Path(QStringLiteral("left/c.png")));
    SavePicture(SolidPicture(8, 6, RightColour(1)), Path(QStringLiteral("right/x.png")));
    SavePicture(SolidPicture(8, 6, RightColour(2)), Path(QStringLiteral("right/y.png")));
    Run();
    // ".b" sorts first: pass 1 finds a.png after it, pass 2 c.png; pass 3 finds the left side used up.
    ASSERT_EQ(FileNames(settings.destination).size(), 2);
    EXPECT_EQ(qRed(PixelOfFile(Dest(QStringLiteral("New Image 00002.png")))), qRed(LeftColour(2)));
    EXPECT_EQ(qBlue(PixelOfFile(Dest(QStringLiteral("New Image 00002.png")))), qBlue(RightColour(2)));
    // Two pairs were written and two passes yielded. The third pass, which finds no left picture,
    // ends the run without a yield.
    EXPECT_EQ(host.itemYields, 2);
}

TEST_F(DualBatchRunTest, AnUndecodableLeftFileWritesNothingAndTheNumberingGoesOn)
{
    LeftPictures(2);
    RightPictures(3);
    // As text, l15 sorts between l1 and l2, so the broken file stands at position 2.
    WriteFile(Path(QStringLiteral("left/l15.png")), "broken");
    Run();
    // l1, l15 (broken, paired with r2), l2 with r3.
    EXPECT_EQ(FileNames(settings.destination), (QStringList{"New Image 00001.png", "New Image 00002.png"}));
    // The broken file used up r2, so l2 meets r3 and blue is 30. The output number did not move
    // on, which makes this file 00002 and not 00003.
    EXPECT_EQ(qBlue(PixelOfFile(Dest(QStringLiteral("New Image 00002.png")))), qBlue(RightColour(3)));
}

TEST_F(DualBatchRunTest, AnEmptySourceFolderReturnsTheWindowToItsIdleLook)
{
    const DualBatchResult result = Run();
    // The folders exist, so the start checks pass and the run counts as started. Progress gets
    // nothing but the closing 0.
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.written.isEmpty());
    EXPECT_EQ(host.events, (QStringList{"begin", "end"}));
    EXPECT_EQ(host.progress, QList<int>{0});
}

// ---- Modes 1 and 2

TEST_F(DualBatchRunTest, ATextFileOrAPictureOfAnotherFormatAmongMpoFilesIsReportedAndLeavesNoGap)
{
    settings.source = DualSource::MpoFiles;
    // With red taken from the left view and blue from the right, this file gives an output high in
    // both. The file z.mpo has its views the other way round and gives one low in both, which
    // tells the two outputs apart.
    WriteFile(Path(QStringLiteral("left/1.mpo")),
              MpoFileOf(SolidPicture(16, 16, qRgb(250, 0, 0)), SolidPicture(16, 16, qRgb(0, 0, 250))));
    WriteFile(Path(QStringLiteral("left/note.txt")), "just some text");
    WriteFile(Path(QStringLiteral("left/z.mpo")),
              MpoFileOf(SolidPicture(16, 16, qRgb(0, 0, 250)), SolidPicture(16, 16, qRgb(250, 0, 0))));
    // A picture of a format the program does not read is named as such.
    WriteFile(Path(QStringLiteral("left/picture.mpo")), QByteArray("RIFF\x04\0\0\0WEBP", 12));
    // Two messages are announced before the run, one for each file that will be refused. They come
    // in name order, note.txt before picture.mpo, and reach the user interface rather than the
    // host's list.
    ui->expectMessage();
    ui->expectMessage();
    const DualBatchResult result = Run();
    EXPECT_EQ(ui->messages, (QStringList{QStringLiteral("2|note.txt - Invalid MPO File. Lacking Header."),
                                         QStringLiteral("2|picture.mpo is a WebP picture; Quendrel opens BMP, "
                                                        "JPEG, GIF, PNG, TIFF and MPO files.")}));
    // z.mpo is the fourth item but the second written, and so it takes number 00002.
    EXPECT_EQ(FileNames(settings.destination), (QStringList{"New Image 00001.png", "New Image 00002.png"}));
    const QRgb first = PixelOfFile(Dest(QStringLiteral("New Image 00001.png")));
    const QRgb second = PixelOfFile(Dest(QStringLiteral("New Image 00002.png")));
    // The views went through JPEG, so 250 and 0 are met only roughly, and wide bounds are used.
    EXPECT_GT(qRed(first), 200);
    EXPECT_GT(qBlue(first), 200);
    EXPECT_LT(qRed(second), 50);
    EXPECT_LT(qBlue(second), 50);
    EXPECT_EQ(result.left.size(), QSize(16, 16));
}

// An MPO pass holds its share while its views are read: what its probe found, or where the probe found
// no views, all a quiet open may take, its reading held to a quarter of it.
TEST_F(DualBatchRunTest, AnMpoPassHoldsItsShareWhileItsFileIsRead)
{
    settings.source = DualSource::MpoFiles;
    const QString mpo = Path(QStringLiteral("left/1.mpo"));
    WriteFile(mpo, MpoFileOf(SolidPicture(16, 16, qRgb(250, 0, 0)), SolidPicture(16, 16, qRgb(0, 0, 250))));
    WriteFile(Path(QStringLiteral("left/note.txt")), "just some text");
    // The cast comes before the shift because 4 << 30 does not fit in a 32-bit int.
    constexpr qint64 kFigure = qint64(4) << 30;
    // The figure belongs to the whole program, so the guard puts the former one back however the
    // test ends. The lambda is mutable because it moves the saved function out.
    const auto restore = qScopeGuard([previous = ProgramDecodeMemory().SetFigure([] { return kFigure; })]() mutable {
        ProgramDecodeMemory().SetFigure(std::move(previous));
    });
    QList<qint64> rooms;
    // The free room is noted at each wait, while the pass still holds its share. After the run
    // that share has been given back.
    host.whileAwaiting = [&rooms] { rooms << ProgramDecodeMemory().Room(); };
    ui->expectMessage();
    Run();
    EXPECT_EQ(FileNames(settings.destination), QStringList{"New Image 00001.png"});
    // How many waits occur is not fixed, so the list is searched for the expected room instead of
    // being compared as a whole. This value belongs to the file with two views.
    EXPECT_TRUE(rooms.contains(kFigure - MpoPassPeak(Module1::ProbeMPOFile(mpo).probe, settings)))
        << rooms.size() << " waits";
    // The text file has no views to measure, so its pass holds the whole picture budget instead.
    EXPECT_TRUE(rooms.contains(kFigure - kPictureBudgetBytes)) << rooms.size() << " waits";
    // The full figure is free again, which shows that the refused file gave back its share as
    // well.
    EXPECT_EQ(ProgramDecodeMemory().Room(), kFigure);
}

TEST(SplitSideBySide, AnOddWidthGivesTruncatedHalvesTheRightOneEndingAtTheEdge)
{
    const Picture picture = CoordinatePicture(1001, 3);
    const auto [left, right] = SplitSideBySide(picture);
    // 1001 / 2 is cut to 500. The left half takes columns 0 to 499 and the right 501 to 1000, so
    // the middle column 500 is in neither.
    ASSERT_EQ(left.size(), QSize(500, 3));
    ASSERT_EQ(right.size(), QSize(500, 3));
    EXPECT_EQ(PixelAt(left, 499, 2), CoordinateColour(499, 2));
    EXPECT_EQ(PixelAt(right, 0, 1), CoordinateColour(501, 1));
    EXPECT_EQ(PixelAt(right, 499, 1), CoordinateColour(1000, 1));
    // A width of 1 leaves halves of width 0, which come back as null pictures, as they do for a
    // null input. Callers have to test for this.
    EXPECT_TRUE(SplitSideBySide(CoordinatePicture(1, 5)).first.isNull());
    EXPECT_TRUE(SplitSideBySide(Picture()).second.isNull());
}

TEST_F(DualBatchRunTest, SideBySidePicturesAreCutAndTooNarrowOrBrokenOnesPassedOver)
{
    settings.source = DualSource::SideBySide;
    settings.naming.sequential = false;
    // The colour changes at column 500, which is dropped. Each half then has a single colour, and
    // combining red 240 with blue 230 gives the same pixel at both ends of the 500 columns.
    SavePicture(PictureOf(1001, 4, [](int x, int) { return x < 500 ? qRgb(240, 0, 0) : qRgb(0, 0, 230); }),
                Path(QStringLiteral("left/a_wide.png")));
    SavePicture(SolidPicture(1, 4, qRgb(1, 2, 3)), Path(QStringLiteral("left/b_thin.png")));
    WriteFile(Path(QStringLiteral("left/c_broken.png")), "broken");
    SavePicture(SolidPicture(6, 2, qRgb(9, 9, 9)), Path(QStringLiteral("left/d_small.png")));
    Run();
    // Names come from the sources, so the two passed over are simply absent. The 6-pixel picture
    // is wide enough, with halves of 3.
    EXPECT_EQ(FileNames(settings.destination), (QStringList{"a_wideConverted.png", "d_smallConverted.png"}));
    const QImage wide(Dest(QStringLiteral("a_wideConverted.png")));
    EXPECT_EQ(wide.size(), QSize(500, 4));
    EXPECT_EQ(wide.pixel(0, 0), qRgb(240, 0, 230));
    EXPECT_EQ(wide.pixel(499, 3), qRgb(240, 0, 230));
    EXPECT_TRUE(host.messages.isEmpty());
}

// ---- Cancel, failures, replacing

TEST_F(DualBatchRunTest, CancelAtTheKthPassPauseGivesExactlyKFilesAndAStartPauseCancelIsLost)
{
    LeftPictures(5);
    RightPictures(5);
    // k stops at 4 of 5 pairs, so the cancel always has a pair left to prevent.
    for (int k = 1; k <= 4; ++k) {
        // Files of the round before would be counted too, so the destination is made anew.
        QDir(settings.destination).removeRecursively();
        QDir(root.path()).mkdir(QStringLiteral("dest"));
        host = BatchHostRecorder();
        host.cancelAtItemYield = k;
        // A cancel set during the pause at the start must have no effect. If it held, the run
        // would write no file instead of k.
        host.cancelInStartPause = true;
        Run();
        EXPECT_EQ(FileNames(settings.destination).size(), k) << k;
        EXPECT_FALSE(host.cancel) << "the run clears the request when it ends";
        EXPECT_EQ(host.events.last(), QStringLiteral("end"));
    }
}

TEST_F(DualBatchRunTest, AWriteThatFailsStopsTheRunWithOneMessageNamingTheFileAndWhy)
{
    LeftPictures(3);
    RightPictures(3);
    // A folder where the second file would go: no file can be written there.
    ASSERT_TRUE(QDir(settings.destination).mkdir(QStringLiteral("New Image 00002.png")));
    const DualBatchResult result = Run();
    EXPECT_EQ(result.written, QStringList{Dest(QStringLiteral("New Image 00001.png"))});
    EXPECT_EQ(Messages(), WriteStop(Dest(QStringLiteral("New Image 00002.png")), kFolderInTheWay));
    EXPECT_EQ(FileNames(settings.destination), (QStringList{"New Image 00001.png"}));
    // The pass whose write fails ends the run before its yield, so just the first pass is counted.
    EXPECT_EQ(host.itemYields, 1);
    EXPECT_EQ(host.events, (QStringList{"begin", "end"}));

    // The system's own words: a file larger than the process may write.
    QDir(settings.destination).removeRecursively();
    QDir(root.path()).mkdir(QStringLiteral("dest"));
    host = BatchHostRecorder();
    DualBatchResult limited;
    {
        // The limit is confined to this block, so the checks after it run without it. No PNG fits
        // in 16 bytes: the signature and header chunk alone take 33.
        const FileSizeLimit limit(16);
        limited = Run();
    }
    EXPECT_TRUE(limited.written.isEmpty());
    // The reason in the message has to be the system's text for EFBIG, not a general one.
    EXPECT_EQ(Messages(), WriteStop(Dest(QStringLiteral("New Image 00001.png")), SystemReason(EFBIG)));
    EXPECT_TRUE(FileNames(settings.destination).isEmpty()) << "no partial file is left";
    EXPECT_EQ(host.itemYields, 0);
}

TEST_F(DualBatchRunTest, ARunNeverWritesOverAFileOfItsRightFolder)
{
    LeftPictures(2);
    SavePicture(SolidPicture(8, 6, RightColour(1)), Path(QStringLiteral("right/a.png")));
    SavePicture(SolidPicture(8, 6, RightColour(2)), Path(QStringLiteral("right/b.png")));
    const QByteArray original = "a right picture that must survive";
    // This name is the one the second output would take. It sorts after a.png and b.png, so the
    // first two passes pair real pictures and the file is met as an output name, not as a picture
    // to decode.
    WriteFile(Path(QStringLiteral("right/New Image 00002.png")), original);
    settings.destination = settings.rightFolder;
    Run();
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages[0].startsWith(QStringLiteral("2|")));
    EXPECT_TRUE(host.messages[0].contains(QStringLiteral("New Image 00002.png")));
    QFile survivor(Path(QStringLiteral("right/New Image 00002.png")));
    ASSERT_TRUE(survivor.open(QIODevice::ReadOnly));
    EXPECT_EQ(survivor.readAll(), original);
    // The name of the first output was free in the right folder, so that file is written before
    // the run stops at the second.
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("right/New Image 00001.png"))));
}

TEST_F(DualBatchRunTest, ASecondRunReplacesTheFilesOfTheFirst)
{
    LeftPictures(2);
    RightPictures(2);
    settings.glassesCode = 0;
    Run();
    // The changed glasses code makes the second run's files differ from the first's. With code 0
    // red would be the left picture's 10; after the replacement it is the right picture's 3.
    settings.glassesCode = 2;
    Run();
    EXPECT_EQ(FileNames(settings.destination), (QStringList{"New Image 00001.png", "New Image 00002.png"}));
    // Blue / Red takes red from the right picture.
    EXPECT_EQ(qRed(PixelOfFile(Dest(QStringLiteral("New Image 00001.png")))), qRed(RightColour(1)));
}

TEST_F(DualBatchRunTest, TwoSourcesWithOneOutputNameGiveTwoFiles)
{
    settings.naming.sequential = false;
    // shot.jpg sorts before shot.png and gets the plain name, so the PNG source is the one that
    // receives the 2.
    SavePicture(SolidPicture(8, 6, LeftColour(1)), Path(QStringLiteral("left/shot.jpg")));
    SavePicture(SolidPicture(8, 6, LeftColour(2)), Path(QStringLiteral("left/shot.png")));
    RightPictures(2);
    Run();
    // The numbered name is listed first because a space sorts before a dot.
    EXPECT_EQ(FileNames(settings.destination), (QStringList{"shotConverted 2.png", "shotConverted.png"}));
    EXPECT_EQ(qRed(PixelOfFile(Dest(QStringLiteral("shotConverted 2.png")))), qRed(LeftColour(2)));
}

TEST_F(DualBatchRunTest, OptionsReachTheConversion)
{
    settings.blackWhite = true;
    settings.doubleWidth = true;
    settings.glassesCode = 5;
    settings.naming.jpeg = true;
    LeftPictures(1);
    RightPictures(1);
    Run();
    const QImage image(Dest(QStringLiteral("New Image 00001.jpg")));
    // Side by side of two double-width views.
    EXPECT_EQ(image.size(), QSize(32, 6));
    const QRgb pixel = image.pixel(1, 1);
    // Black and white means equal channels, but the JPEG file allows small differences, hence the
    // tolerance of 3.
    EXPECT_NEAR(qRed(pixel), qBlue(pixel), 3);
    EXPECT_NEAR(qRed(pixel), qGreen(pixel), 3);
}

TEST_F(DualBatchRunTest, TheOverlappedRunWritesTheSameBytesAsThePlainOne)
{
    for (int n = 1; n <= 4; ++n) {
        SavePicture(NoisePicture(64, 40, n), Path(QStringLiteral("left/l%1.jpg").arg(n)));
        SavePicture(NoisePicture(64, 40, 100 + n), Path(QStringLiteral("right/r%1.jpg").arg(n)));
    }
    // l25 sorts between l2 and l3, so a file that cannot be decoded stands in the middle of the
    // run. The pictures after it must come out the same with and without decoding ahead.
    WriteFile(Path(QStringLiteral("left/l25.jpg")), "broken");
    settings.naming.jpeg = true;
    for (DualSource source : {DualSource::DualFolders, DualSource::SideBySide}) {
        settings.source = source;
        QStringList outputs[2];
        for (bool overlap : {false, true}) {
            // Each combination of mode and overlap writes to a folder of its own, so no run
            // replaces the files of another.
            const QString dest = Path(QStringLiteral("out%1%2").arg(int(source)).arg(int(overlap)));
            QDir().mkpath(dest);
            settings.destination = dest;
            settings.overlap = overlap;
            const DualBatchResult result = Run();
            for (const QString &path : result.written) {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                // The flag serves as the index: 0 for the plain run, 1 for the overlapped one. Hex
                // text keeps the bytes exact in a string list, and the file name in front makes a
                // difference in naming count too.
                outputs[overlap] << QFileInfo(path).fileName() + QString::fromLatin1(file.readAll().toHex());
            }
        }
        // The count is checked as well, because two empty lists would also be equal.
        EXPECT_EQ(outputs[0].size(), 4);
        EXPECT_EQ(outputs[0], outputs[1]);
    }
}

// ---- Work on the thread pool

TEST_F(DualBatchRunTest, OnAPoolOfOneThreadEveryWayOfDecodingEnds)
{
    // A machine of one or two cores gives the pool one thread: work that waited there for work queued
    // behind itself (a pair's second file, the next pass) would never end.
    LeftPictures(2);
    RightPictures(2);
    QThreadPool &pool = WorkPool();
    // The pool is shared by the whole program, so its thread count is saved here and put back at
    // the end.
    const int threads = pool.maxThreadCount();
    pool.setMaxThreadCount(1);
    for (DualSource source : {DualSource::DualFolders, DualSource::SideBySide}) {
        for (bool overlap : {false, true}) {
            settings.source = source;
            settings.overlap = overlap;
            // A failed EXPECT lets the test go on to the line that restores the thread count,
            // where an ASSERT would return before it.
            EXPECT_EQ(Run().written.size(), 2) << int(source) << overlap;
        }
    }
    pool.setMaxThreadCount(threads);
}

TEST_F(DualBatchRunTest, ACancelWhileAFileIsWrittenStopsAfterThatPassWithTheFileWhole)
{
    for (int n = 1; n <= 3; ++n) {
        SavePicture(NoisePicture(301, 203, n), Path(QStringLiteral("left/l%1.png").arg(n)));
        SavePicture(NoisePicture(301, 203, 50 + n), Path(QStringLiteral("right/r%1.png").arg(n)));
    }
    for (bool jpeg : {false, true}) {
        SCOPED_TRACE(jpeg ? "JPEG" : "PNG");
        settings.naming.jpeg = jpeg;
        const char *const format = jpeg ? "JPEG" : "PNG";
        const auto outputName = [jpeg](int n) {
            return QStringLiteral("New Image %1.%2").arg(n, 5, 10, QLatin1Char('0')).arg(jpeg ? "jpg" : "png");
        };
        // The files as the pair's combination saved on this thread gives them.
        QList<QByteArray> expected;
        for (int n = 1; n <= 3; ++n) {
            // The expected picture is built directly from the sources with the same settings,
            // without a batch run, so the comparison does not depend on the run's own scheduling.
            const Picture image = ConvertDualPair(QImage(Path(QStringLiteral("left/l%1.png").arg(n))),
                                                  QImage(Path(QStringLiteral("right/r%1.png").arg(n))), settings);
            const QString reference = Path(QStringLiteral("reference"));
            // The reference path has no extension, so the format has to be given. The same path is
            // used again for each picture, and its bytes are read before the next one replaces
            // them.
            WritePictureFile(image, reference, format);
            QFile file(reference);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            expected << file.readAll();
        }
        const auto bytesOf = [](const QString &path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };

        for (bool cancelWhileWriting : {false, true}) {
            SCOPED_TRACE(cancelWhileWriting ? "cancelled" : "whole run");
            QDir(settings.destination).removeRecursively();
            QDir(root.path()).mkdir(QStringLiteral("dest"));
            // A new recorder also drops the callback of the round before, which refers to a
            // variable that ended with that round.
            host = BatchHostRecorder();
            bool firstFileThere = true;
            if (cancelWhileWriting) {
                // The first pass's progress is shown just before its file is written: the first wait
                // after it is the write's.
                host.whileAwaiting = [&] {
                    // The test on host.cancel makes this act once: later waits of the same write
                    // must not look again, when the file may already be there.
                    if (host.progress == QList<int>{1} && !host.cancel) {
                        firstFileThere = QFile::exists(Dest(outputName(1)));
                        host.cancel = true;
                    }
                };
            }
            const DualBatchResult result = Run();
            const int files = cancelWhileWriting ? 1 : 3;
            if (cancelWhileWriting) {
                EXPECT_FALSE(firstFileThere) << "the cancel came after the write";
            }
            ASSERT_EQ(FileNames(settings.destination).size(), files);
            ASSERT_EQ(result.written.size(), files);
            for (int n = 1; n <= files; ++n) {
                EXPECT_EQ(result.written[n - 1], Dest(outputName(n)));
                // Equal bytes show that a cancel during the write does not cut the file short or
                // change it.
                EXPECT_EQ(bytesOf(Dest(outputName(n))), expected[n - 1]) << n;
            }
            EXPECT_FALSE(host.cancel);
            EXPECT_EQ(host.events, (QStringList{"begin", "end"}));
            EXPECT_TRUE(host.messages.isEmpty());
        }
    }
}
