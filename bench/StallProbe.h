#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>

/// @brief The window's thread as the user feels it: a 16 ms timer on that thread notes the longest time
///        between two of its ticks, up to the moment asked. A thread that keeps handling events ticks
///        every 16 ms; one busy with work of its own does not tick at all.
class StallProbe
{
public:
    StallProbe()
    {
        myTimer.setTimerType(Qt::PreciseTimer);
        myTimer.setInterval(16);
        QObject::connect(&myTimer, &QTimer::timeout, [this] { Tick(); });
        myClock.start();
        myTimer.start();
    }

    /// The longest gap in milliseconds, the one from the last tick to now included.
    double LongestMs()
    {
        Tick();
        return myLongestMs;
    }

private:
    void Tick()
    {
        const double now = double(myClock.nsecsElapsed()) / 1e6;
        myLongestMs = std::max(myLongestMs, now - myLastMs);
        myLastMs = now;
    }

    QTimer myTimer;
    QElapsedTimer myClock;
    double myLastMs = 0;
    double myLongestMs = 0;
};

/// Shows `window` and waits until it is on screen, so that its paints draw as the user would see them.
inline void ShowOnScreen(QWidget *window)
{
    window->show();
    QElapsedTimer waited;
    waited.start();
    while (!(window->windowHandle() && window->windowHandle()->isExposed()) && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
}

/// Times `operation(state)`, which runs one user action on a window from the window's thread, and
/// reports the longest stall of that thread over all runs as the counter "max_stall_ms".
/// `prepare(state)` runs before each action, outside the probe
/// and the timing.
template <class Prepare, class Operation>
void TimeWithStallProbe(benchmark::State &state, Prepare prepare, Operation operation)
{
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare(state);
        state.ResumeTiming();
        StallProbe probe;
        operation(state);
        longest = std::max(longest, probe.LongestMs());
    }
    state.counters["max_stall_ms"] = longest;
}
