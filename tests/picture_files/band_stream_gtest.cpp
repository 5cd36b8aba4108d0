// Bands encoded on the pool and written in order as they end: every band is written once, in order, never
// more bands held than the window allows, and a band that fails stops the rest.
#include "support/HeldPool.h"
#include "support/PoolThreads.h"

#include "picture_files/BandStream.h"

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

/// Long enough that bands still running mean they wait for something that never comes, not that they are slow.
constexpr int kHungMs = 60000;

/// @brief What a run of StreamBands did, recorded from every thread.
struct Record
{
    std::mutex mutex;
    std::vector<int> encodes;           ///< the bands encoded, in the order they began
    std::vector<int> ended;             ///< the bands whose encode has ended
    std::vector<int> writes;            ///< the bands written, in order
    int mostHeld = 0;                   ///< the most bands begun and not yet written, at any time
    bool slotTakenEarly = false;        ///< a band began while the band whose place it takes was unwritten
    bool writtenEarly = false;          ///< a band was written before its encode ended
    std::set<std::thread::id> encoders; ///< the threads that encoded bands

    void began(int index, int window)
    {
        const std::lock_guard lock(mutex);
        encodes.push_back(index);
        encoders.insert(std::this_thread::get_id());
        const int held = int(encodes.size() - writes.size());
        mostHeld = std::max(mostHeld, held);
        if (index >= window && int(writes.size()) <= index - window)
            slotTakenEarly = true;
    }
    void end(int index)
    {
        const std::lock_guard lock(mutex);
        ended.push_back(index);
    }
    void wrote(int index)
    {
        const std::lock_guard lock(mutex);
        writes.push_back(index);
        if (std::find(ended.begin(), ended.end(), index) == ended.end())
            writtenEarly = true;
    }
};

/// @brief How a run of StreamBands ended.
struct Outcome
{
    bool ended = false; ///< within kHungMs
    bool whole = false; ///< what it gave
    std::exception_ptr thrown;
    std::thread::id caller;
};

/// Runs StreamBands on a thread of its own, its caller, so that a run that never ends fails the test
/// rather than hangs it. That thread then stays stuck with references into the test's frame: the test
/// must end at once.
Outcome RunStreamBands(int count, int helpers, int window, const std::function<bool(int)> &encode,
                       const std::function<bool(int)> &write)
{
    const auto outcome = std::make_shared<Outcome>();
    const auto ended = std::make_shared<QSemaphore>();
    std::thread caller([=] {
        outcome->caller = std::this_thread::get_id();
        try {
            outcome->whole = StreamBands(count, helpers, window, encode, write);
        } catch (...) {
            outcome->thrown = std::current_exception();
        }
        ended->release();
    });
    if (!ended->tryAcquire(1, kHungMs)) {
        caller.detach();
        return {};
    }
    caller.join();
    outcome->ended = true;
    return *outcome;
}

struct StreamCase
{
    int count;
    int threads;
    int window;
};

// clang-format off
const StreamCase kStreamCases[] = {
    {1, 1, 2},
    {7, 1, 1},   // one thread, one band at a time
    {40, 4, 1},  // helpers, but only one band held at once
    {40, 4, 8},
    {200, 8, 3}, // more threads than the window
    {200, 3, 6},
};
// clang-format on

} // namespace

TEST(StreamBands, WritesEveryBandOnceInOrderWithNoMoreHeldThanTheWindow)
{
    for (const StreamCase &c : kStreamCases) {
        SCOPED_TRACE(testing::Message() << c.count << " bands, " << c.threads << " threads, window " << c.window);
        const PoolThreads pool(c.threads);
        Record record;
        const Outcome outcome = RunStreamBands(
            c.count, c.threads - 1, c.window,
            [&](int index) {
                record.began(index, c.window);
                // Bands that take different times end out of order.
                QThread::usleep((index * 7919) % 5 * 100);
                record.end(index);
                return true;
            },
            [&](int index) {
                record.wrote(index);
                return true;
            });
        ASSERT_TRUE(outcome.ended) << "the bands never ended";
        EXPECT_TRUE(outcome.whole);
        std::vector<int> inOrder(size_t(c.count), 0);
        for (int i = 0; i < c.count; ++i)
            inOrder[size_t(i)] = i;
        EXPECT_EQ(record.writes, inOrder);
        std::vector<int> encoded = record.encodes;
        std::sort(encoded.begin(), encoded.end());
        EXPECT_EQ(encoded, inOrder);
        EXPECT_LE(record.mostHeld, c.window);
        EXPECT_FALSE(record.slotTakenEarly);
        EXPECT_FALSE(record.writtenEarly);
    }
}

TEST(StreamBands, ABandThatFailsStopsTheBandsAfterItUnwritten)
{
    constexpr int kCount = 60;
    constexpr int kFailing = 20;
    constexpr int kWindow = 6;
    const PoolThreads pool(4);
    for (const bool encodeFails : {true, false}) {
        SCOPED_TRACE(encodeFails ? "the encode fails" : "the write fails");
        Record record;
        const Outcome outcome = RunStreamBands(
            kCount, 3, kWindow,
            [&](int index) {
                record.began(index, kWindow);
                return !(encodeFails && index == kFailing);
            },
            [&](int index) {
                record.wrote(index);
                return encodeFails || index != kFailing;
            });
        ASSERT_TRUE(outcome.ended) << "the bands never ended";
        EXPECT_FALSE(outcome.whole);
        // The bands are written in order up to the failing one at most: some bands before a band that
        // fails to encode may be left unwritten, but a failing write is the last one. No band begins
        // beyond the window of the failing one.
        for (size_t i = 0; i < record.writes.size(); ++i)
            EXPECT_EQ(record.writes[i], int(i));
        if (encodeFails) {
            EXPECT_LE(record.writes.size(), size_t(kFailing));
        } else {
            EXPECT_EQ(record.writes.size(), size_t(kFailing + 1));
        }
        for (const int index : record.encodes)
            EXPECT_LT(index, kFailing + kWindow);
    }
}

TEST(StreamBands, WhatABandThrowsIsThrownToTheCallerOnceTheOthersHaveEnded)
{
    const PoolThreads pool(4);
    std::atomic<int> running{0};
    const Outcome outcome = RunStreamBands(
        50, 3, 8,
        [&](int index) {
            if (index == 13)
                throw std::runtime_error("band 13");
            // The bands beside it are still under way when it throws.
            ++running;
            QThread::msleep(20);
            --running;
            return true;
        },
        [](int) { return true; });
    ASSERT_TRUE(outcome.ended) << "the bands never ended";
    EXPECT_THROW(std::rethrow_exception(outcome.thrown), std::runtime_error);
    EXPECT_EQ(running.load(), 0);
}

TEST(StreamBands, CalledWhileThePoolIsBusyTheCallerEncodesEveryBand)
{
    const HeldPool held;
    Record record;
    const Outcome outcome = RunStreamBands(
        30, 4, 4,
        [&](int index) {
            record.began(index, 4);
            return true;
        },
        [&](int index) {
            record.wrote(index);
            return true;
        });
    ASSERT_TRUE(outcome.ended) << "the bands never ended";
    EXPECT_TRUE(outcome.whole);
    EXPECT_EQ(record.encoders, std::set<std::thread::id>{outcome.caller});
    EXPECT_EQ(record.writes.size(), 30u);
}
