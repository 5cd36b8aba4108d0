#pragma once

#include "BenchPictures.h"

#include "picture/StereoCombiner.h"
#include "picture_files/PictureFileIO.h"

#include <benchmark/benchmark.h>

/// The baseline most picture benchmarks are read against: one pass of the colour rule, with the glasses
/// code in the benchmark's argument, over `pair`.
inline void TimeGlassesConvert(benchmark::State &state, const PatternPair &pair)
{
    const int code = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Picture result = Module1::GlassesConvertMBS(pair.left, pair.right, code);
        benchmark::DoNotOptimize(result.constBits());
    }
}

/// The main of a benchmark program whose work needs a Qt application (fonts, widgets): offscreen unless
/// the environment names a platform, and no window is shown. The picture readers are set up first, as
/// the program's main does.
template <class Application> int RunWithApplication(int argc, char **argv)
{
    SetUpPictureReaders();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
