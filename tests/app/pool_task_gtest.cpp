// Work queued on the work pool that whoever comes first begins: a wait for it ends even when no thread
// of the pool is free, and work cancelled before anybody began it never runs.
#include "support/HeldPool.h"
#include "support/PoolThreads.h"

#include "app/PoolTask.h"
#include "app/WorkPool.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <new>
#include <optional>
#include <vector>

namespace {

/// Long enough that a wait still going means it waits for something that never comes, not that it is slow.
constexpr int kHungMs = 60000;

struct WaitCase
{
    const char *name;
    std::function<void(const PoolTask &)> wait;
};

const WaitCase kWaits[] = {
    {"run or wait", [](const PoolTask &task) { task.RunOrWait(); }},
    {"begun at once, then awaited",
     [](const PoolTask &task) {
         task.BeginAtOnce();
         ASSERT_TRUE(task.Done().isStarted());
         // Polled as a window waits, so that nothing but the task's own thread can end the wait.
         for (int waited = 0; !task.IsFinished() && waited < kHungMs; ++waited)
             QThread::msleep(1);
         ASSERT_TRUE(task.IsFinished()) << "the work never ended";
         task.WaitForBegunWork();
     }},
};

TEST(PoolTask, AWaitEndsWhenThePoolsOnlyThreadIsHeld)
{
    for (const WaitCase &c : kWaits) {
        SCOPED_TRACE(c.name);
        std::atomic<int> runs{0};
        {
            const HeldPool held;
            const PoolTask task([&runs] { ++runs; });
            c.wait(task);
            EXPECT_EQ(runs.load(), 1);
        }
        // The pool's thread, free again, finds the work taken and leaves it alone.
        EXPECT_EQ(runs.load(), 1);
    }
}

TEST(PoolTask, EachTaskRunsOnceWhoeverComesFirst)
{
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "a pool of " << threads);
        const PoolThreads pool(threads);
        std::vector<std::atomic<int>> runs(300);
        std::vector<PoolTask> tasks;
        for (std::atomic<int> &count : runs)
            tasks.emplace_back([&count] { ++count; });
        for (size_t i = 0; i < tasks.size(); ++i)
            i % 2 ? tasks[i].RunOrWait() : tasks[i].BeginAtOnce();
        for (const PoolTask &task : tasks)
            task.RunOrWait();
        WorkPool().waitForDone();
        for (const std::atomic<int> &count : runs)
            EXPECT_EQ(count.load(), 1);
    }
}

TEST(PoolTask, WorkCancelledBeforeItBeganNeverRunsAndBegunWorkIsNotCancelled)
{
    std::atomic<bool> ran{false};
    {
        const HeldPool held;
        const PoolTask task([&ran] { ran = true; });
        EXPECT_TRUE(task.Cancel());
        EXPECT_TRUE(task.IsFinished());
        EXPECT_FALSE(task.Cancel());
        task.RunOrWait();
    }
    EXPECT_FALSE(ran);

    QSemaphore begun;
    QSemaphore release;
    const PoolTask task([&] {
        begun.release();
        release.acquire();
    });
    task.BeginAtOnce();
    ASSERT_TRUE(begun.tryAcquire(1, kHungMs));
    EXPECT_FALSE(task.Cancel());
    EXPECT_FALSE(task.IsFinished());
    release.release();
    task.WaitForBegunWork();
    EXPECT_TRUE(task.IsFinished());
}

TEST(PoolTask, WhatTheWorkThrowsEndsNoThreadAndIsThrownToTheWaiter)
{
    struct Case
    {
        const char *runner;
        std::function<void(const PoolTask &, QSemaphore &begun)> wait;
    };
    const Case cases[] = {
        {"a thread of the pool",
         [](const PoolTask &task, QSemaphore &begun) {
             ASSERT_TRUE(begun.tryAcquire(1, kHungMs)) << "the pool never began the work";
             task.WaitForBegunWork();
         }},
        {"a thread of its own",
         [](const PoolTask &task, QSemaphore &) {
             task.BeginAtOnce();
             task.WaitForBegunWork();
         }},
        {"the waiter", [](const PoolTask &task, QSemaphore &) { task.RunOrWait(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.runner);
        // The pool's one thread is held but where the pool is to run the work.
        std::optional<HeldPool> held;
        if (c.runner != cases[0].runner)
            held.emplace();
        QSemaphore begun;
        const PoolTask task([&begun] {
            begun.release();
            throw std::bad_alloc();
        });
        EXPECT_THROW(c.wait(task, begun), std::bad_alloc);
        EXPECT_TRUE(task.IsFinished());
        // Every waiter is told, not only the first.
        EXPECT_THROW(task.WaitForBegunWork(), std::bad_alloc);
    }
}

} // namespace
