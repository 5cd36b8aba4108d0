// Decodes in flight at once share the memory figure: what one was allowed counts against the next until
// it ends. Two pictures that each fit the memory alone were once both decoded at once, and in a memory
// cgroup the kernel killed the process.

#include "picture_files/PictureFileIO.h"
#include "support/MemoryCgroup.h"
#include "support/OversizedPictures.h"
#include "support/PeakMemory.h"

#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr qint64 kMB = 1'000'000;
constexpr qint64 kGB = 1'000'000'000;

/// Puts `figure` in place of the program's memory figure until the returned guard goes.
auto ProgramFigureOf(qint64 figure)
{
    return qScopeGuard([previous = ProgramDecodeMemory().SetFigure([figure] { return figure; })]() mutable {
        ProgramDecodeMemory().SetFigure(std::move(previous));
    });
}

/// Puts a figure in place of the program's memory figure until the returned guard goes: `figure`'s, each
/// read of which, a quiet load's check after its probe, first replaces the next of `replaced` (if any is
/// left) with `replacement`.
auto ProgramFigureReplacingFiles(std::function<qint64()> figure, std::vector<QString> &replaced,
                                 const QByteArray &replacement)
{
    return qScopeGuard([previous = ProgramDecodeMemory().SetFigure([figure, &replaced, &replacement] {
        if (!replaced.empty()) {
            EXPECT_TRUE(WriteBytes(replaced.front(), replacement));
            replaced.erase(replaced.begin());
        }
        return figure();
    })]() mutable { ProgramDecodeMemory().SetFigure(std::move(previous)); });
}

/// Two camera-sized pictures in a few hundred bytes each.
class DecodeMemoryFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        left = WrittenIn(folder, QStringLiteral("left.jpg"), FlatGreyJpegOfSize(QSize(2000, 1500)));
        right = WrittenIn(folder, QStringLiteral("right.jpg"), FlatGreyJpegOfSize(QSize(2000, 1500)));
        bytes = ProbePictureFile(left).bytes;
        ASSERT_GT(bytes, 12 * kMB);
        ASSERT_EQ(ProbePictureFile(right).bytes, bytes);
    }

    QTemporaryDir folder;
    QString left;
    QString right;
    qint64 bytes = 0; ///< what each one's decode needs
};

} // namespace

TEST(DecodeMemory, ADecodeIsCheckedAgainstWhatTheDecodesInFlightLeave)
{
    struct Case
    {
        const char *what;
        qint64 figure;
        std::vector<qint64> inFlight; ///< what the decodes in flight were allowed, in turn
        qint64 bytes;
        Budget furthest;
        Budget budget;
        qint64 available;
        qint64 roomWhileItDecodes; ///< what the next decode could have
    };
    // clang-format off
    const Case cases[] = {
        {"alone, the whole figure",          500 * kMB, {},                     280 * kMB, Budget::Within,   Budget::Within,       500 * kMB, 220 * kMB},
        {"beside one that leaves too little", 500 * kMB, {280 * kMB},           280 * kMB, Budget::Within,   Budget::BeyondMemory, 220 * kMB, 220 * kMB},
        {"beside two that leave enough",     500 * kMB, {100 * kMB, 100 * kMB}, 280 * kMB, Budget::Within,   Budget::Within,       300 * kMB, 20 * kMB},
        {"exactly what is left",             500 * kMB, {220 * kMB},            280 * kMB, Budget::Within,   Budget::Within,       280 * kMB, 0},
        {"a figure unknown",                 -1,        {280 * kMB},            280 * kMB, Budget::Within,   Budget::Within,       -1,        -1},
        {"over the budget, opened quietly",  3 * kGB,   {},                     2 * kGB,   Budget::Within,   Budget::AskFirst,     3 * kGB,   3 * kGB},
        {"over the budget, the user agreed", 3 * kGB,   {500 * kMB},            2 * kGB,   Budget::AskFirst, Budget::AskFirst,     2500 * kMB, 500 * kMB},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DecodeMemory memory([&c] { return c.figure; });
        std::vector<DecodeAllowance> inFlight;
        for (const qint64 bytes : c.inFlight) {
            inFlight.push_back(memory.Allow(bytes, Budget::Within));
            ASSERT_EQ(inFlight.back().budget, Budget::Within);
        }
        {
            const DecodeAllowance allowance = memory.Allow(c.bytes, c.furthest);
            EXPECT_EQ(allowance.budget, c.budget);
            EXPECT_EQ(allowance.available, c.available);
            EXPECT_EQ(memory.Room(), c.roomWhileItDecodes);
        }
        inFlight.clear();
        EXPECT_EQ(memory.Room(), c.figure) << "what the decodes were allowed was not given back";
    }
}

// The figure can fall below what the decodes in flight hold (something else took memory): nothing is
// left, which is not the figure of a machine that cannot tell.
TEST(DecodeMemory, WhatTheDecodesHoldLeavesNoLessThanNothing)
{
    qint64 figure = 1 * kGB;
    DecodeMemory memory([&figure] { return figure; });
    const DecodeAllowance first = memory.Allow(400 * kMB, Budget::Within);
    const DecodeAllowance second = memory.Allow(400 * kMB, Budget::Within);
    figure = 500 * kMB;
    EXPECT_EQ(memory.Room(), 0);
    const DecodeAllowance third = memory.Allow(1, Budget::Within);
    EXPECT_EQ(third.budget, Budget::BeyondMemory);
    EXPECT_EQ(third.available, 0);
}

TEST(DecodeMemory, WhatADecodeHoldsIsGivenBackOnceHoweverItEnds)
{
    constexpr qint64 kFigure = 500 * kMB;
    DecodeMemory memory([] { return kFigure; });
    const auto decodeThatThrows = [&memory] {
        const DecodeAllowance allowance = memory.Allow(280 * kMB, Budget::Within);
        EXPECT_EQ(memory.Room(), 220 * kMB);
        throw std::runtime_error("the decode failed");
    };
    EXPECT_THROW(decodeThatThrows(), std::runtime_error);
    EXPECT_EQ(memory.Room(), kFigure);

    // Moved, a reservation is given back by its last holder alone; one taking another's place gives its
    // own back.
    DecodeAllowance first = memory.Allow(100 * kMB, Budget::Within);
    MemoryReservation moved = std::move(first.reservation);
    first = DecodeAllowance();
    EXPECT_EQ(memory.Room(), 400 * kMB);
    moved = memory.Allow(200 * kMB, Budget::Within).reservation;
    EXPECT_EQ(memory.Room(), 300 * kMB);
    moved = MemoryReservation();
    EXPECT_EQ(memory.Room(), kFigure);
}

// A decode's memory shows in the figure as it ends, and then it gives back what it held. A check that read
// the figure before, and what the decodes hold after, would count that memory nowhere: the two are read
// in one moment. The first decode ends, if it can, while the second reads the figure.
TEST(DecodeMemory, TheFigureAndWhatTheDecodesHoldAreReadInOneMoment)
{
    constexpr qint64 kPicture = 280 * kMB;
    std::atomic<qint64> shown = 0;
    std::atomic<int> reads = 0;
    std::mutex endMutex;
    std::condition_variable endChanged;
    bool firstEnded = false;
    DecodeMemory memory([&] {
        const qint64 figure = 500 * kMB - shown;
        if (++reads == 2) {
            std::unique_lock lock(endMutex);
            endChanged.wait_for(lock, std::chrono::milliseconds(200), [&firstEnded] { return firstEnded; });
        }
        return figure;
    });
    DecodeAllowance first = memory.Allow(kPicture, Budget::Within);
    ASSERT_EQ(first.budget, Budget::Within);
    Budget secondBudget = Budget::Within;
    std::thread second([&] { secondBudget = memory.Allow(kPicture, Budget::Within).budget; });
    while (reads < 2)
        std::this_thread::yield();
    shown += kPicture;
    first.reservation = MemoryReservation();
    {
        const std::lock_guard lock(endMutex);
        firstEnded = true;
    }
    endChanged.notify_all();
    second.join();
    EXPECT_EQ(secondBudget, Budget::BeyondMemory);
}

TEST_F(DecodeMemoryFiles, APairThatFitsTheMemoryAloneButNotTogetherHasItsSecondRefused)
{
    struct Case
    {
        const char *what;
        qint64 figure;
        OpenFailure left;
        OpenFailure right;
    };
    const Case cases[] = {
        {"room for both", 2 * bytes, OpenFailure::None, OpenFailure::None},
        {"room for one", 2 * bytes - 1, OpenFailure::None, OpenFailure::OverMemory},
        {"room for neither", bytes - 1, OpenFailure::OverMemory, OpenFailure::OverMemory},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto figure = ProgramFigureOf(c.figure);
        const auto [leftPicture, rightPicture] = LoadPicturePair(left, right);
        EXPECT_EQ(leftPicture.failure, c.left);
        EXPECT_EQ(rightPicture.failure, c.right);
        EXPECT_EQ(leftPicture.picture.isNull(), c.left != OpenFailure::None);
        EXPECT_EQ(rightPicture.picture.isNull(), c.right != OpenFailure::None);
        EXPECT_EQ(ProgramDecodeMemory().Room(), c.figure) << "the pair's memory was not given back";
        if (c.left == OpenFailure::None) {
            EXPECT_EQ(LoadPictureWithinBudget(right).failure, OpenFailure::None)
                << "the right picture does not open alone either";
        }
    }
}

// A batch run decodes the next pass's pictures each as a load of its own while another holds its memory.
TEST_F(DecodeMemoryFiles, AQuietLoadLeavesWhatOtherDecodesHoldAndGivesItsOwnBack)
{
    const auto figure = ProgramFigureOf(2 * bytes - 1);
    {
        const DecodeAllowance inFlight = ProgramDecodeMemory().Allow(bytes, Budget::Within);
        ASSERT_EQ(inFlight.budget, Budget::Within);
        EXPECT_EQ(LoadPictureWithinBudget(left).failure, OpenFailure::OverMemory);
    }
    const auto heldWhileDecoding = [this] {
        EXPECT_EQ(ProgramDecodeMemory().Room(), bytes - 1);
        throw std::runtime_error("the decode failed");
    };
    EXPECT_THROW(LoadPictureWithinBudget(left, heldWhileDecoding), std::runtime_error);
    EXPECT_EQ(ProgramDecodeMemory().Room(), 2 * bytes - 1);
    EXPECT_EQ(LoadPictureWithinBudget(left).failure, OpenFailure::None);
}

// A quiet load decodes with no more than it holds for its probe, however much room there is besides: a
// picture of 1 MB replaced after its probe by one of 320 MB is refused as a file changed since its probe,
// before its decode takes that memory. Its share once bounded nothing but the memory available.
TEST(DecodeMemory, AFileThatGrowsAfterItsProbeIsRefusedBeforeItsDecodeTakesMoreThanItsShare)
{
    constexpr qint64 kFigure = 4 * kGB;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray small = FlatGreyJpegOfSize(QSize(500, 500));
    const QByteArray large = FlatGreyJpegOfSize(QSize(10000, 8000));
    const QString left = WrittenIn(folder, QStringLiteral("left.jpg"), small);
    const QString right = WrittenIn(folder, QStringLiteral("right.jpg"), small);
    ASSERT_LT(ProbePictureFile(left).bytes, 2 * kMB);
    std::vector<QString> replaced;
    const auto figure = ProgramFigureReplacingFiles([] { return kFigure; }, replaced, large);
    struct Case
    {
        const char *what;
        std::function<std::vector<DecodedPicture>()> load;
    };
    const Case cases[] = {
        {"a load",
         [&] { return std::vector{LoadPictureWithinBudget(left, [&] { EXPECT_TRUE(WriteBytes(left, large)); })}; }},
        {"a pair",
         [&] {
             replaced = {left, right};
             const auto [leftPicture, rightPicture] = LoadPicturePair(left, right);
             return std::vector{leftPicture, rightPicture};
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteBytes(left, small) && WriteBytes(right, small));
        std::vector<DecodedPicture> loaded;
        const long grown = PeakMemoryGrowthKb([&] { loaded = c.load(); });
        for (const DecodedPicture &picture : loaded) {
            EXPECT_EQ(picture.failure, OpenFailure::DoesNotDecode);
            EXPECT_TRUE(picture.picture.isNull());
        }
        EXPECT_LT(grown, 32 * 1024) << "kB: the decode took the larger picture's memory";
        EXPECT_EQ(ProgramDecodeMemory().Room(), kFigure);
    }
}

namespace {

/// @brief What a child process in a memory cgroup of its own made of two pictures: each alone, then both
///        at once.
struct PairInACgroup
{
    bool joined = false;
    OpenFailure alone = OpenFailure::DoesNotDecode;
    OpenFailure left = OpenFailure::DoesNotDecode;
    OpenFailure right = OpenFailure::DoesNotDecode;
    char failure[256] = {};
};

/// In a child process moved into `cgroup`: loads `left` alone, then `left` and `right` as a pair, and
/// tells what came of them; nothing where it ended without telling (the kernel killed it).
std::optional<PairInACgroup> PairLoadedByAChildIn(const MemoryCgroup &cgroup, const QString &left, const QString &right,
                                                  int *status)
{
    return FoundByAChildIn<PairInACgroup>(
        cgroup,
        [&left, &right](PairInACgroup &found) {
            found.alone = LoadPictureWithinBudget(left).failure;
            const auto [leftPicture, rightPicture] = LoadPicturePair(left, right);
            found.left = leftPicture.failure;
            found.right = rightPicture.failure;
        },
        status);
}

} // namespace

// Two pictures of 280 MB in a cgroup of 512 MB: each opens alone, and at once one is refused for its
// memory while the process goes on.
TEST(DecodeMemoryInACgroup, APairThatDoesNotFitTogetherIsRefusedAndTheProcessGoesOn)
{
    constexpr qint64 kLimit = qint64(512) << 20;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray jpeg = FlatGreyJpegOfSize(QSize(10000, 7000));
    const QString left = WrittenIn(folder, QStringLiteral("left.jpg"), jpeg);
    const QString right = WrittenIn(folder, QStringLiteral("right.jpg"), jpeg);
    ASSERT_GT(2 * ProbePictureFile(left).bytes, kLimit);
    const MemoryCgroup cgroup = MakeMemoryCgroup(QStringLiteral("quendrel-pair-%1").arg(getpid()), kLimit);
    if (cgroup.folder.isEmpty())
        GTEST_SKIP() << "no memory cgroup can be made below this process's own: " << qPrintable(cgroup.whyNot);
    const auto removeIt = qScopeGuard([&cgroup] {
        EXPECT_EQ(rmdir(QFile::encodeName(cgroup.folder).constData()), 0)
            << qPrintable(cgroup.folder) << ": " << std::strerror(errno);
    });
    int status = 0;
    const std::optional<PairInACgroup> found = PairLoadedByAChildIn(cgroup, left, right, &status);
    ASSERT_TRUE(found) << HowTheChildEnded(status);
    if (!found->joined)
        GTEST_SKIP() << "a process cannot be moved into the cgroup made: " << found->failure;
    if (found->alone != OpenFailure::None)
        GTEST_SKIP() << "the cgroup's parents leave too little for one of the pictures alone";
    EXPECT_EQ(found->left, OpenFailure::None);
    EXPECT_EQ(found->right, OpenFailure::OverMemory);
}

// Two pictures of 1 MB, each replaced after its probe by one of 320 MB, in a cgroup of 512 MB: decoded at
// once within the memory available, as they once were, the kernel killed the process. Each is refused,
// alone and as a pair, and the process goes on.
TEST(DecodeMemoryInACgroup, PicturesThatGrowAfterTheirProbesAreRefusedAndTheProcessGoesOn)
{
    constexpr qint64 kLimit = qint64(512) << 20;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray small = FlatGreyJpegOfSize(QSize(500, 500));
    const QByteArray large = FlatGreyJpegOfSize(QSize(10000, 8000));
    const QString left = WrittenIn(folder, QStringLiteral("left.jpg"), small);
    const QString right = WrittenIn(folder, QStringLiteral("right.jpg"), small);
    const QString largePath = WrittenIn(folder, QStringLiteral("large.jpg"), large);
    ASSERT_GT(ProbePictureFile(largePath).bytes, 300 * kMB);
    ASSERT_GT(2 * ProbePictureFile(largePath).bytes, kLimit);
    const MemoryCgroup cgroup = MakeMemoryCgroup(QStringLiteral("quendrel-grown-%1").arg(getpid()), kLimit);
    if (cgroup.folder.isEmpty())
        GTEST_SKIP() << "no memory cgroup can be made below this process's own: " << qPrintable(cgroup.whyNot);
    const auto removeIt = RemovedAtTheEnd(cgroup);
    int status = 0;
    const std::optional<PairInACgroup> found = FoundByAChildIn<PairInACgroup>(
        cgroup,
        [&](PairInACgroup &grown) {
            std::vector<QString> replaced;
            const auto figure = ProgramFigureReplacingFiles(AvailableMemory, replaced, large);
            grown.alone = LoadPictureWithinBudget(left, [&] { WriteBytes(left, large); }).failure;
            if (!WriteBytes(left, small))
                std::snprintf(grown.failure, sizeof grown.failure, "%s could not be written", qPrintable(left));
            replaced = {left, right};
            const auto [leftPicture, rightPicture] = LoadPicturePair(left, right);
            grown.left = leftPicture.failure;
            grown.right = rightPicture.failure;
        },
        &status);
    ASSERT_TRUE(found) << HowTheChildEnded(status);
    if (!found->joined)
        GTEST_SKIP() << "a process cannot be moved into the cgroup made: " << found->failure;
    EXPECT_STREQ(found->failure, "");
    EXPECT_EQ(found->alone, OpenFailure::DoesNotDecode);
    EXPECT_EQ(found->left, OpenFailure::DoesNotDecode);
    EXPECT_EQ(found->right, OpenFailure::DoesNotDecode);
}
