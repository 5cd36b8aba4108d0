#include "WorkPool.h"

#include <QPromise>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <new>

QThreadPool &WorkPool()
{
    static QThreadPool *const pool = [] {
        // Never deleted: pool threads may still be running work when static objects are destroyed.
        auto *made = new QThreadPool;
        // One core is kept for the windows' thread, which repaints while the work runs. On two cores that
        // leaves one thread; on one core there is none to spare, and the work and the windows share it.
        // One thread is enough for every piece of work to end: whoever waits for work spread over the pool
        // takes that work itself, and a window's work is given a thread of its own (see WindowWork), so
        // the size decides how fast the work goes, never whether it ends.
        made->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        return made;
    }();
    return *pool;
}

void ShareOut(int count, int helpers, const std::function<void(int index)> &work)
{
    struct Shared
    {
        std::atomic<int> next{0};
        QSemaphore done;
        std::mutex mutex;
        std::exception_ptr error; ///< guarded by mutex
    };
    const auto shared = std::make_shared<Shared>();
    const std::function<void(int)> *job = &work;
    // A helper the pool starts late finds no index left and ends without touching `job`, which is only
    // reached for an index taken while the caller still waits for it.
    const auto drain = [shared, job, count] {
        for (int index = shared->next++; index < count; index = shared->next++) {
            try {
                (*job)(index);
            } catch (...) {
                const std::lock_guard lock(shared->mutex);
                if (!shared->error)
                    shared->error = std::current_exception();
                // The indices nobody has begun are counted as done.
                const int unbegun = count - std::min(count, shared->next.exchange(count));
                shared->done.release(unbegun);
            }
            shared->done.release();
        }
    };
    try {
        for (int helper = 0; helper < std::min(helpers, count - 1); ++helper)
            WorkPool().start(drain);
    } catch (const std::bad_alloc &) {
        // Fewer helpers: the calling thread takes whatever they leave.
    }
    drain();
    shared->done.acquire(count);
    if (shared->error)
        std::rethrow_exception(shared->error);
}

namespace {

/// Threads beyond the work pool's, for work to start at once that finds every thread of that pool busy.
/// As many as such works are under way, a handful at most.
QThreadPool &ExtraThreads()
{
    static QThreadPool *const threads = [] {
        // Never deleted, like the work pool.
        auto *made = new QThreadPool;
        made->setMaxThreadCount(std::numeric_limits<int>::max());
        return made;
    }();
    return *threads;
}

} // namespace

QFuture<void> StartAtOnce(std::function<void()> work)
{
    const auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    const std::function<void()> run = [promise, work = std::move(work)] {
        // A throw out of the thread would end the program and leave the waiter waiting.
        try {
            work();
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    };
    if (!WorkPool().tryStart(run))
        ExtraThreads().start(run);
    return done;
}
