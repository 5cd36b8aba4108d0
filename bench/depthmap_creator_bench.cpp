// What one mouse move over the depth-map creator costs: the render of the drawing with the preview at
// the new place, with no stamped shapes and with 200 of them. BM_CreatorMouseMove/200 against
// BM_CreatorMouseMove/0 says whether the stamped shapes are redrawn on every move; BM_CopyDrawing, one
// plain copy of the 640 x 480 drawing, is the floor of a move.
#include "BenchTiming.h"

#include "depth_map/DepthmapDrawing.h"

#include <QGuiApplication>

#include <cstring>

namespace {

/// Squares, circles, triangles and captions spread over the drawing, in greys that change shape to shape.
DepthmapDrawing DrawingWith(int shapes)
{
    DepthmapDrawing drawing;
    drawing.SetAmbient(qRgb(40, 40, 40));
    for (int i = 0; i < shapes; ++i) {
        cDMObject obj;
        obj.ToolType = 1 + i % 4;
        obj.ToolSize = 20 + (i * 37) % 200;
        obj.X = (i * 97) % kDrawingWidth;
        obj.Y = (i * 53) % kDrawingHeight;
        const int grey = (i * 29) % 256;
        obj.ToolColor = qRgb(grey, grey, grey);
        obj.Caption = QStringLiteral("Near");
        drawing.Stamp(obj);
    }
    return drawing;
}

/// Renders `drawing` with a preview of the tool `toolType` that moves at every render, as the mouse does.
void TimeMouseMoves(benchmark::State &state, DepthmapDrawing &drawing, int toolType, bool overlay)
{
    cDMObject preview;
    preview.ToolType = toolType;
    preview.ToolSize = 100;
    int step = 0;
    for (auto _ : state) {
        preview.X = step % kDrawingWidth;
        preview.Y = (step * 3) % kDrawingHeight;
        ++step;
        const Picture shown = drawing.Render(&preview, qRgb(127, 127, 127), overlay);
        benchmark::DoNotOptimize(shown.constBits());
    }
}

void BM_CreatorMouseMove(benchmark::State &state)
{
    DepthmapDrawing drawing = DrawingWith(int(state.range(0)));
    TimeMouseMoves(state, drawing, 2, false);
}
BENCHMARK(BM_CreatorMouseMove)->Arg(0)->Arg(200)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same move with "Overlay Image" on: the blend is paid on every move, whatever the shapes.
void BM_CreatorMouseMove_overlay(benchmark::State &state)
{
    DepthmapDrawing drawing = DrawingWith(int(state.range(0)));
    Picture overlay = NewPicture(kDrawingWidth, kDrawingHeight);
    overlay.fill(qRgb(90, 160, 220));
    drawing.SetOverlay(overlay);
    TimeMouseMoves(state, drawing, 1, true);
}
BENCHMARK(BM_CreatorMouseMove_overlay)
    ->Name("BM_CreatorMouseMove/overlay")
    ->Arg(0)
    ->Arg(200)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_CopyDrawing(benchmark::State &state)
{
    Picture source = NewPicture(kDrawingWidth, kDrawingHeight);
    for (auto _ : state) {
        Picture copy = NewPictureToOverwrite(kDrawingWidth, kDrawingHeight);
        std::memcpy(copy.bits(), source.constBits(), size_t(source.sizeInBytes()));
        benchmark::DoNotOptimize(copy.constBits());
    }
}
BENCHMARK(BM_CopyDrawing)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Captions need fonts, which need an application; no window is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
