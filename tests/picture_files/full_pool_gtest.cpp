// Work that spreads itself over the work pool, started from threads of that pool while every one of its
// threads is busy the same way: a window's save, a decode ahead of a batch pass. On a machine of one or
// two cores the pool has a single thread. Each such work must end, and end with the result it has
// anywhere else.
#include "support/HeldPool.h"
#include "support/PixelFixtures.h"
#include "support/PoolThreads.h"

#include "picture/BothAtOnce.h"
#include "picture/DepthmapConvert.h"
#include "picture/PixelRows.h"
#include "picture_files/JpegEncode.h"
#include "picture_files/PngEncode.h"

#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <stdexcept>
#include <vector>

namespace {

/// Long enough that work still running means it waits for something that never comes, not that it is slow.
constexpr int kHungMs = 60000;

/// Over a million pixels, so that every operation below spreads itself over the pool.
constexpr int kWidth = 1100;
constexpr int kHeight = 1000;

struct PoolWork
{
    const char *name;
    /// The work's result as bytes, for comparing the runs inside the pool with one outside it.
    std::function<QByteArray()> run;
};

QByteArray PixelsOf(const Picture &picture)
{
    return QByteArray(reinterpret_cast<const char *>(picture.constBits()), picture.sizeInBytes());
}

std::vector<PoolWork> Works()
{
    const Picture picture = NoisePicture(kWidth, kHeight, 5);
    const Picture depth = Gradient(kWidth, kHeight);
    return {
        {"rows in bands",
         [] {
             std::vector<std::atomic<int>> visits(kHeight);
             ForEachBand(kHeight, kWidth, [&visits](int first, int end) {
                 for (int y = first; y < end; ++y)
                     ++visits[size_t(y)];
             });
             QByteArray counts;
             for (const std::atomic<int> &count : visits)
                 counts.append(char(count.load()));
             return counts;
         }},
        {"PNG bands", [picture] { return EncodePng(picture); }},
        {"JPEG bands", [picture] { return EncodeJpeg(picture, 90); }},
        {"two at once",
         [picture] {
             const auto [left, right] = MakeBothAtOnce<Picture>([&picture] { return picture.mirrored(); },
                                                                [&picture] { return picture.copy(); });
             return PixelsOf(left) + PixelsOf(right);
         }},
        {"depth-map conversion",
         [picture, depth] { return PixelsOf(ConvertDepthmap(picture, depth, DepthmapOptions{}).image); }},
    };
}

TEST(FullPool, WorkSpreadOverThePoolEndsWhenEveryPoolThreadWaitsForSuchWork)
{
    for (const PoolWork &work : Works()) {
        const QByteArray expected = work.run();
        ASSERT_FALSE(expected.isEmpty()) << work.name;
        for (const int threads : {1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << work.name << " on a pool of " << threads);
            const PoolThreads pool(threads);
            // Each pool thread starts the work only once all of them are taken.
            std::latch allBusy(threads);
            QSemaphore finished;
            std::vector<QByteArray> results(static_cast<size_t>(threads));
            for (int i = 0; i < threads; ++i)
                WorkPool().start([&, i] {
                    allBusy.arrive_and_wait();
                    results[size_t(i)] = work.run();
                    finished.release();
                });
            // On a hang the pool's threads stay stuck with references into this frame: the test ends here.
            ASSERT_TRUE(finished.tryAcquire(threads, kHungMs)) << "the work never ended";
            for (const QByteArray &result : results)
                EXPECT_EQ(result, expected);
        }
    }
}

TEST(FullPool, TwoAtOnceEndsWhenThePoolsOnlyThreadIsHeld)
{
    const Picture picture = NoisePicture(64, 48, 3);
    const HeldPool held;
    const auto [left, right] =
        MakeBothAtOnce<Picture>([&picture] { return picture.mirrored(); }, [&picture] { return picture.copy(); });
    EXPECT_EQ(PixelsOf(left), PixelsOf(picture.mirrored()));
    EXPECT_EQ(PixelsOf(right), PixelsOf(picture));
    // What the right side throws comes here, also when the caller made it.
    EXPECT_THROW((MakeBothAtOnce<int>([] { return 1; }, []() -> int { throw std::runtime_error("right"); })),
                 std::runtime_error);
}

TEST(FullPool, TwoAtOnceDoesNotMakeTheRightSideWhenTheLeftThrowsBeforeAnyoneBeganIt)
{
    std::atomic<int> rightMade = 0;
    {
        const HeldPool held;
        EXPECT_THROW((MakeBothAtOnce<int>([]() -> int { throw std::runtime_error("left"); },
                                          [&rightMade] { return ++rightMade; })),
                     std::runtime_error);
        EXPECT_EQ(rightMade, 0) << "the caller made the right side";
    }
    // The pool's thread is free again and has run whatever was still queued.
    EXPECT_EQ(rightMade, 0) << "a pool thread made the right side";
}

} // namespace
