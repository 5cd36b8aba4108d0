// BM_FullScreenFit fits a 6000 x 4000 picture on a black 1920 x 1080 screen, the full-screen viewer's
// drawing alone. BM_FullScreenViewerOpen opens the viewer on that picture from the window's thread and
// waits until it has drawn, reporting how long that thread went without handling events (max_stall_ms);
// read against BM_FullScreenFit, it says what the window adds to the drawing.
#include "AnsweringUi.h"
#include "BenchPictures.h"
#include "BenchRun.h"
#include "BenchTiming.h"
#include "StallProbe.h"

#include "app/Module1.h"
#include "picture/Picture.h"
#include "picture_ui/frmViewFullScreen.h"

#include <QApplication>
#include <QElapsedTimer>

#include <memory>

namespace {

constexpr QSize kScreen{1920, 1080};

void BM_FullScreenFit(benchmark::State &state)
{
    const Picture &source = DocumentPicture();
    for (auto _ : state) {
        Picture fitted = frmViewFullScreen::FittedOnBlack(source, kScreen);
        benchmark::DoNotOptimize(fitted.constBits());
    }
}
BENCHMARK(BM_FullScreenFit)->Apply(PictureTiming);

/// The user of the viewer: a screen of a fixed size, whatever the platform's is, so that runs compare.
class FixedScreenUi : public AnsweringUi
{
public:
    QRect screenGeometry() override { return QRect(QPoint(0, 0), kScreen); }
};

/// Closes the open viewer, if any, and deletes it at once.
void CloseViewer()
{
    if (class frmViewFullScreen *viewer = frmViewFullScreenIfOpen())
        viewer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_FullScreenViewerOpen(benchmark::State &state)
{
    auto *answering = new FixedScreenUi;
    std::unique_ptr<UiServices> before = SetUiServices(std::unique_ptr<UiServices>(answering));
    Module1::pFullScreen = DocumentPicture();
    bool drawn = true;
    TimeWithStallProbe(
        state, [](benchmark::State &) { CloseViewer(); },
        [&drawn](benchmark::State &) {
            class frmViewFullScreen *viewer = frmViewFullScreen();
            QElapsedTimer waited;
            waited.start();
            while (viewer->pImage.isNull() && waited.elapsed() < 10000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            drawn = drawn && viewer->pImage.size() == kScreen;
        });
    if (!drawn || !answering->messages.isEmpty())
        state.SkipWithError("the viewer did not draw the picture");
    CloseViewer();
    Module1::pFullScreen = Picture();
    SetUiServices(std::move(before));
}
BENCHMARK(BM_FullScreenViewerOpen)->Apply(PictureTiming);

} // namespace

int main(int argc, char **argv)
{
    return RunWithApplication<QApplication>(argc, argv);
}
