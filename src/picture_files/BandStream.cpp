#include "BandStream.h"

#include "app/WorkPool.h"

#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

bool StreamBands(int count, int helpers, int window, const std::function<bool(int index)> &encode,
                 const std::function<bool(int index)> &write)
{
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable changed;
        int next = 0;              ///< the first band nobody has begun
        int written = 0;           ///< the bands whose write has ended
        int running = 0;           ///< the bands helpers are encoding
        bool stopped = false;      ///< a band failed, or the caller has left: no band begins any more
        std::vector<char> encoded; ///< whether each band's encode has ended
        std::exception_ptr error;  ///< the first exception of a band

        bool mayBegin(int count, int window) const { return !stopped && next < count && next < written + window; }

        /// Runs one band's encode or write outside the lock; false, with the band stopping the others,
        /// when it failed or threw.
        bool run(std::unique_lock<std::mutex> &lock, const std::function<bool(int)> &step, int index)
        {
            lock.unlock();
            bool done = false;
            std::exception_ptr thrown;
            try {
                done = step(index);
            } catch (...) {
                thrown = std::current_exception();
            }
            lock.lock();
            if (!done) {
                stopped = true;
                if (!error)
                    error = thrown;
            }
            return done;
        }
    };
    const auto shared = std::make_shared<Shared>();
    shared->encoded.assign(size_t(std::max(count, 0)), 0);
    const std::function<bool(int)> *job = &encode;
    // A helper the pool starts late finds the bands stopped and ends without touching `job`, which is only
    // reached for a band begun while the caller still waits for it.
    const auto help = [shared, job, count, window] {
        std::unique_lock lock(shared->mutex);
        for (;;) {
            shared->changed.wait(lock, [&] {
                return shared->stopped || shared->next >= count || shared->next < shared->written + window;
            });
            if (!shared->mayBegin(count, window))
                return;
            const int index = shared->next++;
            ++shared->running;
            if (shared->run(lock, *job, index))
                shared->encoded[size_t(index)] = 1;
            --shared->running;
            shared->changed.notify_all();
        }
    };
    try {
        for (int helper = 0; helper < std::min({helpers, count - 1, window - 1}); ++helper)
            WorkPool().start(help);
    } catch (const std::bad_alloc &) {
        // Fewer helpers: the calling thread takes whatever they leave.
    }
    std::unique_lock lock(shared->mutex);
    // The next band's write comes first, so that the bands waiting for theirs let others begin.
    while (shared->written < count && !shared->stopped) {
        const int index = shared->written;
        if (shared->encoded[size_t(index)] != 0) {
            if (!shared->run(lock, write, index))
                break;
            ++shared->written;
            shared->changed.notify_all();
        } else if (shared->mayBegin(count, window)) {
            const int own = shared->next++;
            if (shared->run(lock, encode, own))
                shared->encoded[size_t(own)] = 1;
        } else {
            shared->changed.wait(lock);
        }
    }
    shared->stopped = true;
    shared->changed.notify_all();
    shared->changed.wait(lock, [&] { return shared->running == 0; });
    const bool whole = shared->written == count;
    const std::exception_ptr error = shared->error;
    lock.unlock();
    if (error)
        std::rethrow_exception(error);
    return whole;
}
