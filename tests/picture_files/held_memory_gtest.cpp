// What the program holds is never room. Picture memory given back is kept for the next picture and
// marked free to the kernel, which lists it as file cache; a picture made in it later stayed on that
// list, the figure counted it as room, and in a memory cgroup the kernel killed the process that
// believed it. Under an address-space limit the kept memory counted as used, and the same picture
// opened again was refused though it would have reused that memory.

#include "picture/RecycledPictureMemory.h"
#include "picture_files/MemoryRoom.h"
#include "picture_files/PictureFileIO.h"
#include "support/AddressSpace.h"
#include "support/MemoryCgroup.h"
#include "support/OversizedPictures.h"
#include "support/Sanitizers.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

namespace {

constexpr qint64 kMB = 1'000'000;

/// @brief What a child process in a memory cgroup made of one picture opened, given back and opened
///        again, then of two more while it held it.
struct HeldInAReusedBlock
{
    bool joined = false;
    bool reused = false;         ///< the second open took the memory the first gave back
    qint64 figureWhileHeld = -1; ///< AvailableMemory() while the second is held
    qint64 usageWhileHeld = -1;  ///< the cgroup's usage then
    OpenFailure first = OpenFailure::DoesNotDecode;
    OpenFailure second = OpenFailure::DoesNotDecode;
    OpenFailure third = OpenFailure::DoesNotDecode;
    OpenFailure fourth = OpenFailure::DoesNotDecode;
    char failure[256] = {};
};

} // namespace

// 512 MB, a 10000 x 7000 picture (280 MB): the second open lands in the memory the first gave back. The
// figure leaves it out, and the third and fourth are refused for memory; the kernel once killed the
// process at the third.
TEST(HeldMemory, APictureInReusedMemoryIsNotRoomInACgroup)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer keeps freed memory of its own, which a cgroup's limit counts";
    constexpr qint64 kLimit = qint64(512) << 20;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = WrittenIn(folder, QStringLiteral("big.jpg"), FlatGreyJpegOfSize(QSize(10000, 7000)));
    const qint64 pictureBytes = PictureBytes(QSize(10000, 7000));
    const MemoryCgroup cgroup = MakeMemoryCgroup(QStringLiteral("quendrel-held-%1").arg(getpid()), kLimit);
    if (cgroup.folder.isEmpty())
        GTEST_SKIP() << "no memory cgroup can be made below this process's own: " << qPrintable(cgroup.whyNot);
    const auto removeIt = RemovedAtTheEnd(cgroup);
    int status = 0;
    const std::optional<HeldInAReusedBlock> found = FoundByAChildIn<HeldInAReusedBlock>(
        cgroup,
        [&](HeldInAReusedBlock &found) {
            ReleaseRecycledPictureMemory();
            {
                const DecodedPicture first = LoadPictureWithinBudget(path);
                found.first = first.failure;
            }
            const std::size_t kept = RecycledPictureBytes();
            const DecodedPicture second = LoadPictureWithinBudget(path);
            found.second = second.failure;
            found.reused = kept > 0 && RecycledPictureBytes() == 0;
            found.figureWhileHeld = AvailableMemory();
            found.usageWhileHeld = TextOf(cgroup.usage()).trimmed().toLongLong();
            found.third = LoadPictureWithinBudget(path).failure;
            found.fourth = LoadPictureWithinBudget(path).failure;
        },
        &status);
    ASSERT_TRUE(found) << HowTheChildEnded(status);
    if (!found->joined)
        GTEST_SKIP() << "a process cannot be moved into the cgroup made: " << found->failure;
    if (found->first != OpenFailure::None)
        GTEST_SKIP() << "the cgroup's parents leave too little for the picture alone";
    ASSERT_EQ(found->second, OpenFailure::None);
    ASSERT_TRUE(found->reused) << "the fixture did not show the case: the second picture took fresh memory";
    EXPECT_LE(found->figureWhileHeld, kLimit - pictureBytes) << "usage " << found->usageWhileHeld / kMB << " MB";
    EXPECT_EQ(found->third, OpenFailure::OverMemory);
    EXPECT_EQ(found->fourth, OpenFailure::OverMemory);
}

// The same without a cgroup, read off the figures themselves: a picture held in reused memory lowers
// the figure as one in fresh memory does.
TEST(HeldMemory, APictureInReusedMemoryLowersTheFigureAsInFreshMemory)
{
    ReleaseRecycledPictureMemory();
    const QSize size(8000, 8000);
    const auto bytes = std::size_t(PictureBytes(size));
    {
        Picture given = NewPictureInRecycledMemory(size.width(), size.height());
        given.fill(0xFF336699u);
    }
    ASSERT_EQ(RecycledPictureBytes(), bytes);
    Picture held = NewPictureInRecycledMemory(size.width(), size.height());
    held.fill(0xFF996633u);
    EXPECT_EQ(RecycledPictureBytes(), 0u);
    // Every page of the kept block was still in memory when the picture took it.
    EXPECT_EQ(PictureBytesListedAsCache(), bytes);
    held = Picture();
    EXPECT_EQ(PictureBytesListedAsCache(), 0u);
    ReleaseRecycledPictureMemory();
}

TEST(HeldMemory, ACgroupsCacheLeavesOutWhatThePicturesHeldInItTake)
{
    const CgroupMemoryTexts text{CgroupVersion::One,
                                 "1000000000\n",
                                 {},
                                 "600000000\n",
                                 "total_inactive_file 300000000\ntotal_active_file 100000000\n"};
    // 400 MB of cache, of which 250 MB are pictures held: 1000 - (600 - 150).
    EXPECT_EQ(CgroupRoom({text}), 800'000'000);
    EXPECT_EQ(CgroupRoom({text}, 250'000'000), 550'000'000);
    // No more than the cache comes off it.
    EXPECT_EQ(CgroupRoom({text}, 900'000'000), 400'000'000);
}

// ulimit -v with room for the picture and a little more: a picture opened and given back, then the same
// picture opened again opens as the first time (reusing the kept memory), and so does another of another
// size (the kept memory given up for it).
TEST(HeldMemory, APictureOpensAfterAnotherUnderAnAddressSpaceLimit)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the address space cannot be limited under AddressSanitizer";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The decode of each needs 144 MB and a little.
    const QString first = WrittenIn(folder, QStringLiteral("first.jpg"), FlatGreyJpegOfSize(QSize(6000, 6000)));
    const QString other = WrittenIn(folder, QStringLiteral("other.jpg"), FlatGreyJpegOfSize(QSize(5000, 7000)));
    const qint64 need = std::max(ProbePictureFile(first).bytes, ProbePictureFile(other).bytes);
    ASSERT_GT(need, 144 * kMB);
    for (const QString &second : {first, other}) {
        SCOPED_TRACE(qPrintable(QFileInfo(second).fileName()));
        const auto openBoth = [&first, &second, need] {
            ReleaseRecycledPictureMemory();
            LimitAddressSpaceTo(rlim_t(need + need / 2));
            try {
                if (LoadPictureWithinBudget(first).failure != OpenFailure::None) {
                    std::fputs("the first open failed\n", stderr);
                    std::_Exit(1);
                }
                if (RecycledPictureBytes() == 0) {
                    std::fputs("nothing was kept\n", stderr);
                    std::_Exit(1);
                }
                const OpenFailure then = LoadPictureWithinBudget(second).failure;
                std::fprintf(stderr, "the second open gave %d\n", int(then));
                std::_Exit(then == OpenFailure::None ? 0 : 1);
            } catch (const std::bad_alloc &) {
                std::_Exit(2);
            }
        };
        EXPECT_EXIT(openBoth(), testing::ExitedWithCode(0), "the second open gave 0");
    }
}
