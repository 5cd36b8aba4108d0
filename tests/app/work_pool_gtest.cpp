// Sharing work out over the work pool: every index runs once, whatever the pool's size and wherever the
// call is made from, and a failure comes back to the caller.
#include "support/PoolThreads.h"

#include "app/WorkPool.h"

#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

/// Long enough that work still running means it waits for something that never comes, not that it is slow.
constexpr int kHungMs = 60000;

struct ShareCase
{
    int count;
    int helpers;
    int poolThreads;
};

// clang-format off
const ShareCase kShareCases[] = {
    {0, 3, 2},   {1, 3, 2},    // nothing to share, or one index for the caller
    {50, 0, 2},  {50, 1, 1},   // no helper, a helper on a pool of one
    {50, 7, 2},  {500, 7, 8},  // more helpers than the pool's threads, and many indices
};
// clang-format on

std::vector<int> RunsOfEachIndex(const ShareCase &c)
{
    std::vector<std::atomic<int>> runs(static_cast<size_t>(c.count));
    ShareOut(c.count, c.helpers, [&runs](int index) { ++runs[size_t(index)]; });
    return std::vector<int>(runs.begin(), runs.end());
}

TEST(ShareOut, EveryIndexRunsOnceFromAnyThreadOnPoolsOfEverySize)
{
    for (const ShareCase &c : kShareCases) {
        SCOPED_TRACE(testing::Message() << c.count << " indices, " << c.helpers << " helpers, a pool of "
                                        << c.poolThreads);
        const PoolThreads pool(c.poolThreads);
        EXPECT_EQ(RunsOfEachIndex(c), std::vector<int>(size_t(c.count), 1));
        // From every thread of the pool at once, none of them left to help.
        std::vector<std::vector<int>> fromPool(size_t(c.poolThreads));
        QSemaphore finished;
        for (int i = 0; i < c.poolThreads; ++i)
            WorkPool().start([&, i] {
                fromPool[size_t(i)] = RunsOfEachIndex(c);
                finished.release();
            });
        ASSERT_TRUE(finished.tryAcquire(c.poolThreads, kHungMs)) << "the work never ended";
        for (const std::vector<int> &runs : fromPool)
            EXPECT_EQ(runs, std::vector<int>(size_t(c.count), 1));
    }
}

TEST(ShareOut, TheFirstFailureIsThrownToTheCallerAndNoIndexRunsTwice)
{
    for (const int poolThreads : {1, 4}) {
        SCOPED_TRACE(testing::Message() << "a pool of " << poolThreads);
        const PoolThreads pool(poolThreads);
        std::vector<std::atomic<int>> runs(200);
        EXPECT_THROW(ShareOut(200, 3,
                              [&runs](int index) {
                                  ++runs[size_t(index)];
                                  if (index == 20)
                                      throw std::runtime_error("band failed");
                              }),
                     std::runtime_error);
        EXPECT_EQ(runs[20].load(), 1);
        for (const std::atomic<int> &count : runs)
            EXPECT_LE(count.load(), 1);
    }
}

} // namespace
