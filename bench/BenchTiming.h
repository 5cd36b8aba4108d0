#pragma once

#include <benchmark/benchmark.h>

/// The timing of every benchmark that makes a picture: wall-clock time, since the work runs on the
/// thread pool while the timed thread waits; a warm-up that starts the pool's threads and settles the
/// allocator; and at least a second of runs, which a 24-megapixel operation needs to be stable.
inline void PictureTiming(benchmark::internal::Benchmark *benchmark)
{
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(0.3)->MinTime(1.0);
}
