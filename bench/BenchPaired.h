#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

/// Times `measured` against `baseline` in pairs, the two run one right after the other (in turns, each
/// first half the time), and reports the median ratio of their wall times and its quartiles as the
/// counters "ratio", "ratio_q1" and "ratio_q3". Each returns false when its work failed, which ends the
/// benchmark with an error.
///
/// On a shared machine the speed of memory and cores drifts within seconds, so two benchmarks run apart
/// each see another machine; the two halves of a pair see the same one. One pair before the timed ones
/// warms both up.
template <class Measured, class Baseline>
void TimeInPairs(benchmark::State &state, int pairs, Measured measured, Baseline baseline)
{
    using Clock = std::chrono::steady_clock;
    bool failed = false;
    const auto seconds = [&failed](auto &&work) {
        const Clock::time_point start = Clock::now();
        failed = failed || !work();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    std::vector<double> ratios;
    for (auto _ : state) {
        seconds(measured);
        seconds(baseline);
        for (int pair = 0; pair < pairs && !failed; ++pair) {
            double first = 0;
            double second = 0;
            if (pair % 2 == 0) {
                first = seconds(measured);
                second = seconds(baseline);
            } else {
                second = seconds(baseline);
                first = seconds(measured);
            }
            ratios.push_back(first / second);
        }
    }
    if (failed || ratios.empty()) {
        state.SkipWithError("the work failed");
        return;
    }
    std::sort(ratios.begin(), ratios.end());
    const auto at = [&ratios](double share) { return ratios[std::size_t(share * double(ratios.size() - 1))]; };
    state.counters["ratio"] = at(0.5);
    state.counters["ratio_q1"] = at(0.25);
    state.counters["ratio_q3"] = at(0.75);
}
