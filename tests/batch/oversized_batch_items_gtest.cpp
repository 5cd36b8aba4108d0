// Batch runs and folder pickers ask nobody: a picture too large to open without asking is passed over
// like one that does not load, and a run names such pictures in one note after its end.

#include "BatchRunTest.h"

#include "batch/BatchFolder.h"
#include "batch/DepthBatchRun.h"
#include "batch/DualBatchRun.h"
#include "batch/SequentialBatchRun.h"

#include "support/AddressSpace.h"
#include "support/JpegFixtures.h"
#include "support/OversizedPictures.h"
#include "support/PixelFixtures.h"
#include "support/PoolThreads.h"
#include "support/Sanitizers.h"
#include "support/ScriptedUiServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace {

/// A recorder that also places each message among the run's events.
class HostInOrder : public BatchHostRecorder
{
public:
    void Message(const QString &message, int icon) override
    {
        events << QStringLiteral("message");
        BatchHostRecorder::Message(message, icon);
    }
};

/// The names the note of a run gives, one a line after its text, as "a.jpg, b.jpg"; empty when the run
/// gave none. Fails the test when the host heard anything else, or the note came before the run's end.
std::string NamedInTheNote(const HostInOrder &host)
{
    if (host.messages.isEmpty()) {
        EXPECT_EQ(host.events, (QStringList{"begin", "end"}));
        return {};
    }
    EXPECT_EQ(host.messages.size(), 1) << qPrintable(host.messages.join(QStringLiteral(" / ")));
    EXPECT_EQ(host.events, (QStringList{"begin", "end", "message"}));
    const QString &note = host.messages.first();
    EXPECT_TRUE(note.startsWith(QStringLiteral("0|"))) << qPrintable(note);
    return note.section(QStringLiteral("\n\n"), -1).split(u'\n').join(QStringLiteral(", ")).toStdString();
}

/// @brief The opens and closes of one file that the system has told of (inotify) since it was watched.
class FileOpenings
{
public:
    explicit FileOpenings(const QString &path) : myNotes(inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
    {
        myWatching =
            myNotes >= 0 && inotify_add_watch(myNotes, QFile::encodeName(path).constData(), IN_OPEN | IN_CLOSE) >= 0;
    }
    FileOpenings(const FileOpenings &) = delete;
    FileOpenings &operator=(const FileOpenings &) = delete;
    ~FileOpenings()
    {
        if (myNotes >= 0)
            close(myNotes);
    }

    bool Watching() const { return myWatching; }

    /// Counts what the system has told of by now, having waited up to `waitMs` for a first word of it.
    void Read(int waitMs)
    {
        pollfd ready{myNotes, POLLIN, 0};
        if (poll(&ready, 1, waitMs) <= 0)
            return;
        alignas(inotify_event) char notes[4096];
        for (ssize_t length = read(myNotes, notes, sizeof notes); length > 0;
             length = read(myNotes, notes, sizeof notes)) {
            for (ssize_t at = 0; at < length;) {
                const auto *note = reinterpret_cast<const inotify_event *>(notes + at);
                opens += (note->mask & IN_OPEN) != 0 ? 1 : 0;
                closes += (note->mask & IN_CLOSE) != 0 ? 1 : 0;
                at += ssize_t(sizeof(inotify_event) + note->len);
            }
        }
    }

    int opens = 0;
    int closes = 0;

private:
    int myNotes;
    bool myWatching = false;
};

class OversizedBatchItemsTest : public BatchRunTest
{
protected:
    void SetUp() override { SetUpFolders({}); }

    /// A fresh folder `name` filled from a pattern, one item per letter, named a, b, c ... in that
    /// order: 'p' a small picture, 'b' a JPEG file of the largest size, 'g' one of 256 MB, 'h' one of 100
    /// MB, 'm' an MPO file of two small views, 'M' one of two views of the largest size, 'G' one of two of
    /// 256 MB, 'H' one of a view of 100 MB and a small one, 'x' a text file.
    QString Folder(const QString &name, const char *pattern)
    {
        const QString folder = Path(name);
        QDir(folder).removeRecursively();
        EXPECT_TRUE(QDir().mkpath(folder));
        const QByteArray largest = FlatGreyArithmeticJpeg(false);
        const QByteArray grey = FlatGreyJpegOfSize({8000, 8000});
        const QByteArray smallerGrey = FlatGreyJpegOfSize({5000, 5000});
        for (int i = 0; pattern[i]; ++i) {
            const QString stem = QStringLiteral("%1/%2").arg(folder).arg(QChar(u'a' + i));
            const Picture picture = SolidPicture(16, 12, qRgb(40 * i, 200, 100));
            switch (pattern[i]) {
            case 'p':
                EXPECT_TRUE(picture.save(stem + QStringLiteral(".png")));
                break;
            case 'b':
                EXPECT_TRUE(WriteBytes(stem + QStringLiteral(".jpg"), largest));
                break;
            case 'g':
                EXPECT_TRUE(WriteBytes(stem + QStringLiteral(".jpg"), grey));
                break;
            case 'h':
                EXPECT_TRUE(WriteBytes(stem + QStringLiteral(".jpg"), smallerGrey));
                break;
            case 'H':
                EXPECT_TRUE(WriteBytes(stem + QStringLiteral(".mpo"), MpoOf(smallerGrey, QtJpeg(picture, 90))));
                break;
            case 'G':
                EXPECT_TRUE(WriteBytes(stem + QStringLiteral(".mpo"), MpoOf(grey, grey)));
                break;
            case 'm':
                EXPECT_TRUE(WriteBytes(stem + QStringLiteral(".mpo"), MpoOf(QtJpeg(picture, 90), QtJpeg(picture, 90))));
                break;
            case 'M':
                EXPECT_TRUE(WriteBytes(stem + QStringLiteral(".mpo"), MpoOf(largest, largest)));
                break;
            case 'w':
                EXPECT_TRUE(picture.save(stem + QStringLiteral(".jpg"), "WEBP"));
                break;
            case 'a': {
                // 81 MB with alpha, as much again once opaque; written without compression, at once.
                Picture clear(4500, 4500, QImage::Format_ARGB32);
                clear.fill(Qt::transparent);
                EXPECT_TRUE(clear.save(stem + QStringLiteral(".png"), "PNG", 100));
                break;
            }
            default:
                EXPECT_TRUE(WriteBytes(stem + QStringLiteral(".txt"), "not a picture"));
                break;
            }
        }
        return folder;
    }

    /// An empty destination folder.
    QString Destination()
    {
        const QString folder = Path(QStringLiteral("dest"));
        QDir(folder).removeRecursively();
        EXPECT_TRUE(QDir().mkpath(folder));
        return folder;
    }
};

} // namespace

TEST_F(OversizedBatchItemsTest, ADualRunPassesOverThemAndNamesThemOnceAfterItsEnd)
{
    struct Case
    {
        const char *what;
        DualSource source;
        const char *left;
        const char *right;
        int written;
        const char *named;
        const char *stopMessage; ///< what the MPO reader tells the user itself
    };
    // clang-format off
    const Case cases[] = {
        {"a left picture",                DualSource::DualFolders, "pbp",  "ppp", 2, "b.jpg",               ""},
        {"a right picture",               DualSource::DualFolders, "ppp",  "pbp", 2, "b.jpg",               ""},
        {"pictures on both sides",        DualSource::DualFolders, "bbp",  "ppb", 0, "a.jpg, b.jpg, c.jpg", ""},
        {"none",                          DualSource::DualFolders, "ppp",  "ppp", 3, "",                    ""},
        {"a side-by-side picture",        DualSource::SideBySide,  "pbp",  "",    2, "b.jpg",               ""},
        {"an MPO file among MPO files and text",
                                          DualSource::MpoFiles,    "mMxm", "",    2, "b.mpo",
                                          "2|c.txt - Invalid MPO File. Lacking Header."},
        {"none among MPO files and text", DualSource::MpoFiles,    "mxm",  "",    2, "",
                                          "2|b.txt - Invalid MPO File. Lacking Header."},
    };
    // clang-format on
    for (const Case &c : cases) {
        for (const bool overlap : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (overlap ? ", decoded ahead" : ""));
            DualBatchSettings settings;
            settings.source = c.source;
            settings.overlap = overlap;
            settings.leftFolder = Folder(QStringLiteral("left"), c.left);
            settings.rightFolder = Folder(QStringLiteral("right"), c.right);
            settings.destination = Destination();
            ui->messages.clear();
            if (*c.stopMessage)
                ui->expectMessage();
            HostInOrder host;
            const DualBatchResult result = RunDualBatch(settings, host);
            EXPECT_EQ(result.written.size(), c.written);
            EXPECT_EQ(NamedInTheNote(host), c.named);
            EXPECT_EQ(ui->messages.join(QStringLiteral(" / ")).toStdString(), c.stopMessage);
            EXPECT_TRUE(ui->done()) << qPrintable(ui->report());
        }
    }
}

TEST_F(OversizedBatchItemsTest, ASequentialRunPairsTheFramesAroundThemAndNamesThem)
{
    SequentialBatchSettings settings;
    settings.source = Folder(QStringLiteral("frames"), "ppbpbp");
    for (const bool overlap : {false, true}) {
        SCOPED_TRACE(overlap ? "decoded ahead" : "decoded in turn");
        settings.overlap = overlap;
        settings.destination = Destination();
        HostInOrder host;
        const SequentialBatchResult result = RunSequentialBatch(settings, host);
        // a with b, b with d, d with f.
        EXPECT_EQ(result.written.size(), 3);
        EXPECT_EQ(NamedInTheNote(host), "c.jpg, e.jpg");
    }
    HostInOrder host;
    settings.source = Folder(QStringLiteral("frames"), "ppp");
    settings.destination = Destination();
    EXPECT_EQ(RunSequentialBatch(settings, host).written.size(), 2);
    EXPECT_EQ(NamedInTheNote(host), "");
}

TEST_F(OversizedBatchItemsTest, ADepthRunPassesOverPicturesAndDepthMapsAlike)
{
    struct Case
    {
        const char *what;
        const char *pictures;
        const char *maps;
        int written;
        const char *named;
    };
    // clang-format off
    const Case cases[] = {
        {"a picture",   "pbp", "ppp", 2, "b.jpg"},
        {"a depth map", "ppp", "pbp", 2, "b.jpg"},
        {"none",        "pp",  "pp",  2, ""},
    };
    // clang-format on
    for (const Case &c : cases) {
        for (const bool overlap : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (overlap ? ", decoded ahead" : ""));
            DepthBatchSettings settings;
            settings.overlap = overlap;
            settings.imageFolder = Folder(QStringLiteral("pictures"), c.pictures);
            settings.depthFolder = Folder(QStringLiteral("maps"), c.maps);
            settings.destination = Destination();
            HostInOrder host;
            EXPECT_EQ(RunDepthBatch(settings, host).written.size(), c.written);
            EXPECT_EQ(NamedInTheNote(host), c.named);
        }
    }
}

TEST_F(OversizedBatchItemsTest, FramePickersPassOverThemWithoutAWord)
{
    const QString folder = Folder(QStringLiteral("frames"), "bpp");
    const SequentialPick pick = PickSequentialFrames(folder);
    EXPECT_EQ(pick.startIndex, 2);
    EXPECT_TRUE(pick.message.isEmpty());
    EXPECT_TRUE(ui->log.isEmpty()) << qPrintable(ui->report());
}

// A valid folder was once dropped as "Invalid picture files." while other windows held much of the
// memory: a preview refused for its size read as one that is no picture.
TEST_F(OversizedBatchItemsTest, APreviewSaysWhyItsPictureDidNotOpen)
{
    constexpr qint64 kPlenty = qint64(1) << 40;
    const auto overMemory = [](const QString &path, qint64 available) {
        return OverMemoryMessage(QFileInfo(path).fileName(), ProbePictureFile(path), available);
    };
    const QString pictures = Folder(QStringLiteral("pictures"), "pb");
    const QString largest = Folder(QStringLiteral("largest"), "bp");
    const QString text = Folder(QStringLiteral("text"), "xp");
    const QString webp = Folder(QStringLiteral("webp"), "wp");
    // A file the system refuses to read, even to root: a write-only kernel setting.
    const QString closed = Path(QStringLiteral("closed"));
    QDir(closed).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(closed));
    const QString closedFile = closed + QStringLiteral("/a.png");
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/sys/vm/drop_caches"), closedFile));
    struct Case
    {
        const char *what;
        QString folder;
        qint64 available;
        QString failure; ///< empty: the preview shows a picture
    };
    const Case cases[] = {
        {"a small picture", pictures, kPlenty, {}},
        {"memory unknown", pictures, -1, {}},
        {"a small picture beyond the memory available", pictures, 100,
         overMemory(pictures + QStringLiteral("/a.png"), 100)},
        {"the largest picture beyond the memory available", largest, qint64(1) << 30,
         overMemory(largest + QStringLiteral("/a.jpg"), qint64(1) << 30)},
        {"the largest picture, over the budget", largest, kPlenty,
         QStringLiteral("a.jpg needs about 4.3 GB of memory, more than a batch run takes on (1.0 GB): a run passes "
                        "over it.")},
        {"a text file", text, kPlenty, QStringLiteral("Invalid picture files.")},
        {"a WebP picture named as a JPEG file", webp, kPlenty,
         QStringLiteral("a.jpg is a WebP picture; Quendrel opens BMP, JPEG, GIF, PNG, TIFF and MPO files.")},
        {"a file the system cannot read", closed, kPlenty,
         QStringLiteral("Could not read %1: Permission denied.").arg(closedFile)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DecodeMemory memory([&c] { return c.available; });
        const FolderPreview preview = BatchFolderPreview(c.folder, memory);
        EXPECT_EQ(preview.failure, c.failure);
        EXPECT_EQ(preview.picture.isNull(), !c.failure.isEmpty());
    }
    EXPECT_TRUE(ui->log.isEmpty()) << qPrintable(ui->report());
}

// A preview holds its picture's memory against the other decodes of the memory it was given until its
// decode ends: another decode checked meanwhile sees that much less room. The room is read once the
// decode has opened its file, as the last of the preview's opens, and counts where the file was still
// open after it was read; where the decode outran the read, it is watched again.
TEST_F(OversizedBatchItemsTest, APreviewHoldsItsMemoryWhileItDecodes)
{
    constexpr qint64 kFigure = qint64(1) << 40;
    constexpr int kMostWatches = 20;
    const QString folder = Folder(QStringLiteral("preview"), "h");
    const QString path = folder + QStringLiteral("/a.jpg");
    const qint64 share = ProbePictureFile(path).bytes;
    ASSERT_GT(share, 100'000'000);
    DecodeMemory memory([] { return kFigure; });
    int opensOfAPreview = 0;
    {
        FileOpenings openings(path);
        ASSERT_TRUE(openings.Watching());
        EXPECT_FALSE(BatchFolderPreview(folder, memory).picture.isNull());
        openings.Read(0);
        opensOfAPreview = openings.opens;
        ASSERT_GE(opensOfAPreview, 1);
    }
    bool watched = false;
    for (int watch = 0; watch < kMostWatches && !watched; ++watch) {
        FileOpenings openings(path);
        std::atomic<bool> ended = false;
        FolderPreview preview;
        std::thread previewing([&] {
            preview = BatchFolderPreview(folder, memory);
            ended = true;
        });
        while (openings.opens < opensOfAPreview && !ended)
            openings.Read(10);
        const qint64 room = memory.Room();
        openings.Read(0);
        watched = openings.opens == opensOfAPreview && openings.closes < opensOfAPreview;
        previewing.join();
        EXPECT_EQ(preview.picture.size(), QSize(5000, 5000)) << qPrintable(preview.failure);
        if (watched) {
            EXPECT_EQ(room, kFigure - share);
        }
    }
    EXPECT_TRUE(watched) << "each decode ended before the room was read";
    EXPECT_EQ(memory.Room(), kFigure) << "the preview did not give back what it held";
}

// A preview's decode takes no more than it holds, however much room there is besides: its picture replaced
// after its probe by a larger one does not decode.
TEST_F(OversizedBatchItemsTest, APreviewOfAPictureReplacedAfterItsProbeByALargerOneIsNoPicture)
{
    const QString folder = Folder(QStringLiteral("replaced"), "p");
    const QString path = folder + QStringLiteral("/a.png");
    const QByteArray larger = FlatGreyJpegOfSize({5000, 5000});
    // Read once, for the preview's check, after its probe.
    DecodeMemory memory([&path, &larger] {
        EXPECT_TRUE(WriteBytes(path, larger));
        return qint64(1) << 40;
    });
    const FolderPreview preview = BatchFolderPreview(folder, memory);
    EXPECT_TRUE(preview.picture.isNull());
    EXPECT_EQ(preview.failure, QStringLiteral("Invalid picture files."));
}

// A picture whose memory could not be had while it decoded, though the memory available was enough by
// its header, was once passed over as one that does not load, or dropped a folder as "Invalid picture
// files.". Pictures of 256 MB, with 160 MB of address space to spare: what they are read through, and
// the threads of the runs, fit; their pictures do not. A side-by-side picture of 100 MB fits, its
// halves beside it do not; nor does the frame of 100 MB an MPO file's small second view is put in.
TEST_F(OversizedBatchItemsTest, APictureWhoseMemoryCannotBeHadIsNamedAsOneTooLarge)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the address space cannot be limited under AddressSanitizer";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr qint64 kPlenty = qint64(1) << 40;
    const auto named = [](const std::function<void(BatchHost & host)> &run) {
        HostInOrder host;
        run(host);
        return NamedInTheNote(host);
    };
    struct Case
    {
        const char *what;
        std::function<std::string()> got;
        std::string expected;
        std::function<void()> prepare = [] {};
    };
    const QString preview = Folder(QStringLiteral("preview"), "gp");
    const QString previewed = preview + QStringLiteral("/a.jpg");
    DualBatchSettings mpo;
    mpo.source = DualSource::MpoFiles;
    mpo.leftFolder = Folder(QStringLiteral("mpo"), "mGm");
    mpo.destination = Destination();
    DualBatchSettings framed = mpo;
    framed.leftFolder = Folder(QStringLiteral("framed"), "mHm");
    framed.destination = Path(QStringLiteral("framed out"));
    ASSERT_TRUE(QDir().mkpath(framed.destination));
    DualBatchSettings folders;
    folders.leftFolder = Folder(QStringLiteral("left"), "pgp");
    folders.rightFolder = Folder(QStringLiteral("right"), "ppp");
    folders.destination = Path(QStringLiteral("folders"));
    ASSERT_TRUE(QDir().mkpath(folders.destination));
    DualBatchSettings sideBySide;
    sideBySide.source = DualSource::SideBySide;
    sideBySide.leftFolder = Folder(QStringLiteral("side by side"), "php");
    sideBySide.destination = Path(QStringLiteral("side by side out"));
    ASSERT_TRUE(QDir().mkpath(sideBySide.destination));
    // Made only in the process of its own case, which is the only one that reads it.
    DualBatchSettings clearSideBySide = sideBySide;
    clearSideBySide.leftFolder = Path(QStringLiteral("clear side by side"));
    clearSideBySide.destination = Path(QStringLiteral("clear side by side out"));
    ASSERT_TRUE(QDir().mkpath(clearSideBySide.destination));
    SequentialBatchSettings frames;
    frames.source = Folder(QStringLiteral("frames"), "pgpp");
    frames.destination = Path(QStringLiteral("frames out"));
    ASSERT_TRUE(QDir().mkpath(frames.destination));
    const Case cases[] = {
        {"a folder's preview",
         [&] {
             DecodeMemory plenty([] { return kPlenty; });
             return BatchFolderPreview(preview, plenty).failure.toStdString();
         },
         OverMemoryMessage(QStringLiteral("a.jpg"), ProbePictureFile(previewed), kPlenty).toStdString()},
        {"a dual run of MPO files", [&] { return named([&](BatchHost &host) { RunDualBatch(mpo, host); }); }, "b.mpo"},
        {"a dual run of MPO files whose views differ in size",
         [&] { return named([&](BatchHost &host) { RunDualBatch(framed, host); }); }, "b.mpo"},
        {"a dual run of two folders", [&] { return named([&](BatchHost &host) { RunDualBatch(folders, host); }); },
         "b.jpg"},
        {"a dual run of side-by-side pictures",
         [&] { return named([&](BatchHost &host) { RunDualBatch(sideBySide, host); }); }, "b.jpg"},
        {"a dual run of side-by-side pictures with alpha",
         [&] { return named([&](BatchHost &host) { RunDualBatch(clearSideBySide, host); }); }, "b.png",
         [&] { Folder(QStringLiteral("clear side by side"), "pap"); }},
        {"a sequential run", [&] { return named([&](BatchHost &host) { RunSequentialBatch(frames, host); }); },
         "b.jpg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto exit = [&c] {
            c.prepare();
            // However many cores the machine has, the pool's threads fit in what is spared.
            const PoolThreads threads(2);
            LimitAddressSpaceTo(rlim_t(160) << 20);
            const std::string got = c.got();
            std::fprintf(stderr, "gave \"%s\"\n", got.c_str());
            std::fflush(stderr);
            std::_Exit(got == c.expected ? 0 : 1);
        };
        EXPECT_EXIT(exit(), testing::ExitedWithCode(0), "");
    }
}
