#pragma once

#include "BatchHost.h"

#include "app/WorkPool.h"

#include <QFuture>
#include <QUnhandledException>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <type_traits>
#include <utility>

/// @brief Work of a batch run started on the program's pool, awaited through the run's host. Its holder
///        waits for it before going, on every way out: the work may point into the run (the run itself,
///        its settings, its pictures), so it must be over before they are.
/// @note Let go without its result (a throw, a stop, the next work in its place), it is first cancelled,
///       so that work that has not begun never begins, then awaited through the host, so that a window
///       stays live meanwhile. Should the host's wait throw, a plain wait takes its place.
template <class T> class PoolWork
{
public:
    PoolWork() = default;
    /// Starts `work` on the pool; `host` awaits it.
    template <class Work>
    PoolWork(BatchHost &host, Work work) : myHost(&host), myFuture(QtConcurrent::run(&WorkPool(), std::move(work)))
    {}
    PoolWork(PoolWork &&other) noexcept
        : myHost(std::exchange(other.myHost, nullptr)), myFuture(std::exchange(other.myFuture, QFuture<T>()))
    {}
    PoolWork &operator=(PoolWork &&other) noexcept
    {
        if (this != &other) {
            LetGo();
            myHost = std::exchange(other.myHost, nullptr);
            myFuture = std::exchange(other.myFuture, QFuture<T>());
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
        if (Holds())
            myHost->Await(QFuture<void>(myFuture));
    }

    /// The work's result, once awaited; what the work threw is thrown here, as it was thrown.
    T Result()
    {
        Await();
        try {
            if constexpr (std::is_void_v<T>)
                myFuture.waitForFinished();
            else
                return myFuture.result();
        } catch (const QUnhandledException &wrapped) {
            if (wrapped.exception())
                std::rethrow_exception(wrapped.exception());
            throw;
        }
    }

private:
    /// Cancels the work if it has not begun and waits until it is over; its result and what it threw
    /// are let go.
    void LetGo() noexcept
    {
        if (!Holds())
            return;
        if (!myFuture.isFinished()) {
            myFuture.cancel();
            try {
                myHost->Await(QFuture<void>(myFuture));
            } catch (...) {
            }
            try {
                myFuture.waitForFinished();
            } catch (...) {
            }
        }
        myHost = nullptr;
        myFuture = QFuture<T>();
    }

    BatchHost *myHost = nullptr;
    QFuture<T> myFuture;
};

/// Runs `work` on the pool while `host` awaits it, and gives its result; what `work` throws is thrown
/// here, as it was thrown. The work is over before this returns or throws, whatever throws.
template <class Work> auto AwaitOnPool(BatchHost &host, Work work) -> decltype(work())
{
    return PoolWork<decltype(work())>(host, std::move(work)).Result();
}
