#pragma once

#include "BatchHost.h"

#include "app/PoolTask.h"

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

/// @brief Work of a batch run queued on the program's pool, awaited through the run's host. Its holder
///        waits for it before going, on every way out: the work may point into the run (the run itself,
///        its settings, its pictures), so it must be over before they are.
/// @note Awaited before a thread of the pool has begun it, the work is taken from the queue and started
///       at once on a thread of its own: the host never waits for work queued behind whatever fills the
///       pool (see WorkPool()), and its window stays live meanwhile.
/// @note Let go without its result (a throw, a stop, the next work in its place), it is first cancelled,
///       so that work that has not begun never begins, then awaited through the host, so that a window
///       stays live meanwhile. Should the host's wait throw, a plain wait takes its place.
template <class T> class PoolWork
{
public:
    PoolWork() = default;
    /// Queues `work` on the pool; `host` awaits it.
    template <class Work> PoolWork(BatchHost &host, Work work) : myHost(&host), myOutcome(std::make_shared<Outcome>())
    {
        myTask = PoolTask([outcome = myOutcome, work = std::move(work)]() mutable {
            try {
                if constexpr (std::is_void_v<T>)
                    work();
                else
                    outcome->made.emplace(work());
            } catch (...) {
                outcome->error = std::current_exception();
            }
        });
    }
    PoolWork(PoolWork &&other) noexcept
        : myHost(std::exchange(other.myHost, nullptr)), myTask(std::exchange(other.myTask, PoolTask())),
          myOutcome(std::move(other.myOutcome))
    {}
    PoolWork &operator=(PoolWork &&other) noexcept
    {
        if (this != &other) {
            LetGo();
            myHost = std::exchange(other.myHost, nullptr);
            myTask = std::exchange(other.myTask, PoolTask());
            myOutcome = std::move(other.myOutcome);
        }
        return *this;
    }
    PoolWork(const PoolWork &) = delete;
    PoolWork &operator=(const PoolWork &) = delete;
    ~PoolWork() { LetGo(); }

    /// True while it holds work, done or not.
    bool Holds() const { return myHost != nullptr; }

    /// Returns once the work has finished, its result kept.
    void Await()
    {
        if (!Holds())
            return;
        myTask.BeginAtOnce();
        myHost->Await(myTask.Done());
    }

    /// The work's result, once awaited; what the work threw is thrown here, as it was thrown.
    T Result()
    {
        Await();
        // A host's wait ends early only by a throw; this wait is for work under way, never for the queue.
        myTask.WaitForBegunWork();
        if (myOutcome->error)
            std::rethrow_exception(myOutcome->error);
        if constexpr (!std::is_void_v<T>)
            return *myOutcome->made;
    }

private:
    struct Empty
    {
    };
    struct Outcome
    {
        std::optional<std::conditional_t<std::is_void_v<T>, Empty, T>> made;
        std::exception_ptr error;
    };

    /// Cancels the work if it has not begun and waits until it is over; its result and what it threw
    /// are let go.
    void LetGo() noexcept
    {
        if (!Holds())
            return;
        if (!myTask.IsFinished() && !myTask.Cancel()) {
            try {
                myHost->Await(myTask.Done());
            } catch (...) {
            }
            // The work has begun on a thread of its own or of the pool: this waits for it alone.
            myTask.WaitForBegunWork();
        }
        myHost = nullptr;
        myTask = PoolTask();
        myOutcome.reset();
    }

    BatchHost *myHost = nullptr;
    PoolTask myTask;
    std::shared_ptr<Outcome> myOutcome;
};

/// Runs `work` on the pool while `host` awaits it, and gives its result; what `work` throws is thrown
/// here, as it was thrown. The work is over before this returns or throws, whatever throws.
template <class Work> auto AwaitOnPool(BatchHost &host, Work work) -> decltype(work())
{
    return PoolWork<decltype(work())>(host, std::move(work)).Result();
}
