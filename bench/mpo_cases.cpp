// Reading an MPO file against decoding its two frames directly: the difference is what the reader
// adds (reading the file, finding the frames, normalising the views).
#include "app/Module1.h"
#include "picture/MpoFrames.h"
#include "picture/OpenMPOFile.h"
#include "picture/PictureFile.h"

#include <QFile>
#include <benchmark/benchmark.h>

namespace {

const QString kPanasonic = QStringLiteral(QUENDREL_TESTDATA "/mpo/Panasonic-DMC-GX8.mpo");

void BM_OpenMPOFile(benchmark::State &state)
{
    for (auto _ : state) {
        if (!Module1::OpenMPOFile(kPanasonic)) {
            state.SkipWithError("the MPO file did not load");
            return;
        }
        benchmark::DoNotOptimize(Module1::gPicture.constBits());
        benchmark::DoNotOptimize(Module1::gPicture2.constBits());
    }
}
BENCHMARK(BM_OpenMPOFile)->Unit(benchmark::kMillisecond);

void BM_DecodeFrames(benchmark::State &state)
{
    QFile file(kPanasonic);
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the MPO file is missing");
        return;
    }
    const QByteArray bytes = file.readAll();
    const MpoFrames frames = FindMpoFrames(bytes);
    const QByteArray left = bytes.mid(frames.leftOffset, frames.leftSize);
    const QByteArray right = bytes.mid(frames.rightOffset, frames.rightSize);
    for (auto _ : state) {
        const Picture leftView = DecodePicture(left);
        const Picture rightView = DecodePicture(right);
        benchmark::DoNotOptimize(leftView.constBits());
        benchmark::DoNotOptimize(rightView.constBits());
    }
}
BENCHMARK(BM_DecodeFrames)->Unit(benchmark::kMillisecond);

} // namespace
