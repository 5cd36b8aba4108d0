// Batch runs in a real memory cgroup. A pass once held a share for its decodes alone, and the decode
// ahead took its own before the pass it overlapped had made its result: the kernel killed the process in
// most runs of large pictures. Each run here has passes that fit the memory alone and one that does
// not: the process lives, the first are written, the other is passed over and named in the run's note.

#include "BatchHostRecorder.h"

#include "batch/DepthBatchRun.h"
#include "batch/DualBatchRun.h"
#include "batch/SequentialBatchRun.h"
#include "support/MemoryCgroup.h"
#include "support/OversizedPictures.h"
#include "support/Sanitizers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace {

constexpr qint64 kLimit = qint64(512) << 20;

/// @brief What a batch run in a child process in a memory cgroup left.
struct RunInACgroup
{
    bool joined = false;
    int written = 0;
    char note[512] = {};
    char failure[256] = {};
};

/// A flat grey picture of `side` x `side` in a few hundred bytes.
QByteArray Grey(int side)
{
    return FlatGreyJpegOfSize(QSize(side, side));
}

/// @brief Folders for a run's sources and what it writes, and the cgroup it runs in.
class BatchInACgroup : public testing::Test
{
protected:
    void SetUp() override
    {
        if (kAddressSanitizer)
            GTEST_SKIP() << "AddressSanitizer keeps freed memory of its own, which a cgroup's limit counts";
        ASSERT_TRUE(root.isValid());
        for (const char *name : {"first", "second", "out"})
            ASSERT_TRUE(QDir(root.path()).mkpath(QString::fromLatin1(name)));
    }

    QString Path(const QString &relative) const { return root.filePath(relative); }
    void Write(const QString &relative, const QByteArray &bytes) { WrittenIn(root, relative, bytes); }

    /// Runs `run` in a child process in a cgroup of 512 MB, expects it to live, to have written
    /// `written` files and to name `passedOver` alone in its note.
    void ExpectRun(const std::function<BatchRunOutcome(BatchHost &)> &run, int written, const QString &passedOver)
    {
        const MemoryCgroup cgroup =
            MakeMemoryCgroup(QStringLiteral("quendrel-batch-%1-%2").arg(getpid()).arg(++myCgroups), kLimit);
        if (cgroup.folder.isEmpty())
            GTEST_SKIP() << "no memory cgroup can be made below this process's own: " << qPrintable(cgroup.whyNot);
        const auto removeIt = RemovedAtTheEnd(cgroup);
        int status = 0;
        const std::optional<RunInACgroup> found = FoundByAChildIn<RunInACgroup>(
            cgroup,
            [&run](RunInACgroup &found) {
                BatchHostRecorder host;
                found.written = int(run(host).written.size());
                std::snprintf(found.note, sizeof found.note, "%s", qPrintable(host.messages.join(u'\n')));
            },
            &status);
        ASSERT_TRUE(found) << HowTheChildEnded(status);
        if (!found->joined)
            GTEST_SKIP() << "a process cannot be moved into the cgroup made: " << found->failure;
        EXPECT_EQ(found->written, written) << found->note;
        const QString note = QString::fromUtf8(found->note);
        EXPECT_TRUE(note.startsWith(QStringLiteral("0|These pictures were passed over")) &&
                    note.endsWith(u'\n' + passedOver))
            << found->note;
    }

    QTemporaryDir root;

private:
    int myCgroups = 0;
};

} // namespace

// Pairs of 81 MB pictures fit alone, not two at once; a pair of 160 MB pictures does not fit alone.
TEST_F(BatchInACgroup, DualFolders)
{
    for (const char *name : {"a.jpg", "c.jpg"}) {
        Write(QStringLiteral("first/") + name, Grey(4500));
        Write(QStringLiteral("second/") + name, Grey(4500));
    }
    Write(QStringLiteral("first/b.jpg"), Grey(6325));
    Write(QStringLiteral("second/b.jpg"), Grey(6325));
    DualBatchSettings settings;
    settings.leftFolder = Path(QStringLiteral("first"));
    settings.rightFolder = Path(QStringLiteral("second"));
    settings.destination = Path(QStringLiteral("out"));
    ExpectRun([&settings](BatchHost &host) { return RunDualBatch(settings, host); }, 2, QStringLiteral("b.jpg"));
}

TEST_F(BatchInACgroup, DepthMaps)
{
    for (const char *name : {"a.jpg", "c.jpg"}) {
        Write(QStringLiteral("first/") + name, Grey(4500));
        Write(QStringLiteral("second/") + name, Grey(4500));
    }
    Write(QStringLiteral("first/b.jpg"), Grey(6325));
    Write(QStringLiteral("second/b.jpg"), Grey(6325));
    DepthBatchSettings settings;
    settings.imageFolder = Path(QStringLiteral("first"));
    settings.depthFolder = Path(QStringLiteral("second"));
    settings.destination = Path(QStringLiteral("out"));
    ExpectRun([&settings](BatchHost &host) { return RunDepthBatch(settings, host); }, 2, QStringLiteral("b.jpg"));
}

// A side-by-side picture of 72 MB fits with its halves; one of 338 MB does not.
TEST_F(BatchInACgroup, SideBySide)
{
    Write(QStringLiteral("first/a.jpg"), FlatGreyJpegOfSize(QSize(6000, 3000)));
    Write(QStringLiteral("first/b.jpg"), FlatGreyJpegOfSize(QSize(13000, 6500)));
    Write(QStringLiteral("first/c.jpg"), FlatGreyJpegOfSize(QSize(6000, 3000)));
    DualBatchSettings settings;
    settings.source = DualSource::SideBySide;
    settings.leftFolder = Path(QStringLiteral("first"));
    settings.destination = Path(QStringLiteral("out"));
    ExpectRun([&settings](BatchHost &host) { return RunDualBatch(settings, host); }, 2, QStringLiteral("b.jpg"));
}

TEST_F(BatchInACgroup, MpoFiles)
{
    Write(QStringLiteral("first/a.mpo"), MpoWithIndex(Grey(4000), Grey(4000)));
    Write(QStringLiteral("first/b.mpo"), MpoWithIndex(Grey(6000), Grey(6000)));
    Write(QStringLiteral("first/c.mpo"), MpoWithIndex(Grey(4000), Grey(4000)));
    DualBatchSettings settings;
    settings.source = DualSource::MpoFiles;
    settings.leftFolder = Path(QStringLiteral("first"));
    settings.destination = Path(QStringLiteral("out"));
    ExpectRun([&settings](BatchHost &host) { return RunDualBatch(settings, host); }, 2, QStringLiteral("b.mpo"));
}

// Frames of 64 MB fit beside the left view; one of 256 MB does not, and the frame after it pairs with the
// left view the one before it left.
TEST_F(BatchInACgroup, SequentialFrames)
{
    Write(QStringLiteral("first/1.jpg"), Grey(4000));
    Write(QStringLiteral("first/2.jpg"), Grey(4000));
    Write(QStringLiteral("first/3.jpg"), Grey(8000));
    Write(QStringLiteral("first/4.jpg"), Grey(4000));
    SequentialBatchSettings settings;
    settings.source = Path(QStringLiteral("first"));
    settings.destination = Path(QStringLiteral("out"));
    ExpectRun([&settings](BatchHost &host) { return RunSequentialBatch(settings, host); }, 2, QStringLiteral("3.jpg"));
}
