#pragma once

#include <QtGlobal>

#include <atomic>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

class QObject;

/// @brief Long work of a window (a conversion, a decode, an encode) runs on a pool thread while the
///        window's thread goes on repainting, so that no window freezes.
/// @note For the user the window behaves as if the work ran inside the handler: while any work runs, no
///       click, key, wheel, shortcut or drop reaches any window, and closing a window or quitting waits
///       until the work has ended. Controls keep their look; paints, timers and posted calls go on. A
///       mouse release is held back and delivered after the work, so that a drag or a press begun before
///       it ends where it should.
namespace WindowWork {

/// @brief Progress of a piece of work: reported by the work on its own thread, shown by the window's.
class Progress
{
public:
    /// `value` out of `maximum`; the window shows the latest report at its next look.
    void Report(int value, int maximum)
    {
        myState.store((quint64(quint32(maximum)) << 32) | quint32(value), std::memory_order_relaxed);
    }

    /// The latest report as value and maximum; nothing before the first.
    std::optional<std::pair<int, int>> Latest() const
    {
        const quint64 state = myState.load(std::memory_order_relaxed);
        if (state == kNothing)
            return std::nullopt;
        return std::pair{int(quint32(state)), int(quint32(state >> 32))};
    }

private:
    static constexpr quint64 kNothing = ~quint64(0);
    std::atomic<quint64> myState{kNothing};
};

/// Shows a progress report on the window's thread: value out of maximum.
using ShowProgress = std::function<void(int value, int maximum)>;

/// Run with the work's type erased: its outcome is the caller's to keep. What `work` throws is thrown here.
void RunErased(const std::function<void()> &work, const Progress *progress, const ShowProgress &show);

/// Runs `work` on a pool thread and gives its result on the calling thread, which meanwhile handles
/// paints, timers and posted calls (but no input, closes or quits) and every ~16 ms shows the latest
/// report of `progress` through `show`. An exception of the work is thrown here. The caller applies the
/// result; the work must not touch widgets or ask the user anything, and reads only what it was given.
/// @note Called on another thread than the application's, or without an application, `work` runs at
///       once on the calling thread.
template <class Work>
std::invoke_result_t<Work &> Run(Work &&work, const Progress *progress = nullptr, const ShowProgress &show = {})
{
    using Result = std::invoke_result_t<Work &>;
    std::exception_ptr error;
    if constexpr (std::is_void_v<Result>) {
        RunErased(
            [&] {
                try {
                    work();
                } catch (...) {
                    error = std::current_exception();
                }
            },
            progress, show);
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<Result> result;
        RunErased(
            [&] {
                try {
                    result.emplace(work());
                } catch (...) {
                    error = std::current_exception();
                }
            },
            progress, show);
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}

/// True while some window's work runs.
bool IsRunning();

/// Runs `action` on the application's thread once no work runs: at once when none does; otherwise after
/// the work has ended and the handler that started it has returned, and no dialog of the user's is up
/// (unless `context` is that dialog). Skipped when `context` is gone by then.
void AfterWork(QObject *context, std::function<void()> action);

} // namespace WindowWork
