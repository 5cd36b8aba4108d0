#pragma once

#include <QFuture>

#include <functional>
#include <memory>

/// @brief Work queued on the work pool that whoever comes first begins: a thread of the pool, or the one
///        that waits for it. A wait for it so never depends on a free thread of the pool, as WorkPool()
///        requires of every wait for work queued there.
/// @note Copies share one piece of work, which keeps its outcome where its caller reads it once the work
///       has ended. What the work throws ends no thread: it is thrown to whoever runs or waits for the
///       work (RunOrWait, WaitForBegunWork), to each of them.
class PoolTask
{
public:
    /// No work: Done() is a finished future.
    PoolTask() = default;
    /// Queues `work` on the work pool. Should the pool refuse it (memory runs out), the waiter runs it.
    explicit PoolTask(std::function<void()> work);

    /// Runs the work on the calling thread unless somebody has begun it, then returns once it has ended;
    /// throws what the work threw.
    void RunOrWait() const;
    /// Starts the work at once on a thread of its own (see StartAtOnce) unless somebody has begun it: a
    /// wait for Done() then waits only for the work itself, and the waiting thread stays free.
    void BeginAtOnce() const;
    /// Makes sure the work never begins, when nobody has begun it yet; true then, and the work is done.
    bool Cancel() const;
    /// Returns once the work has ended or was cancelled; throws what the work threw.
    /// @note Only for work that has begun: after BeginAtOnce(), or after Cancel() said false.
    void WaitForBegunWork() const;

    /// Finished once the work has ended or was cancelled.
    QFuture<void> Done() const;
    bool IsFinished() const;

private:
    struct State;
    std::shared_ptr<State> myState;
};
