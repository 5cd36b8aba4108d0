// The single-image window's zoom against a plain copy of the same 6000 x 4000 picture in the same run:
// BM_ZoomPicture/row / BM_PlainCopy says what one zoom change costs beside touching the document once.
// BM_PaintVisible draws the part of a zoomed picture a 1700 x 1000 canvas shows, as one scroll step does.
// BM_SingleImageWindowZoom, BM_SingleImageWindowCrop and BM_SingleImageWindowResize run the 75 % zoom,
// "Crop" of the whole picture at 75 % and "Resize Image" to 3600 x 2400 in the shown window on that
// document, and report how long its thread went without handling events (max_stall_ms).
#include "AnsweringUi.h"
#include "BenchPictures.h"
#include "BenchRun.h"
#include "BenchTiming.h"
#include "StallProbe.h"

#include "picture/Picture.h"
#include "single_image/SingleImageGeometry.h"
#include "single_image/frmImageSize.h"
#include "single_image/frmSingleImage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <cstring>
#include <memory>

namespace {

// The size of DocumentPicture().
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

void BM_PlainCopy(benchmark::State &state)
{
    const Picture &source = DocumentPicture();
    for (auto _ : state) {
        Picture copy = NewPictureToOverwrite(kWidth, kHeight);
        std::memcpy(copy.bits(), source.constBits(), static_cast<size_t>(source.sizeInBytes()));
        benchmark::DoNotOptimize(copy.constBits());
    }
}
BENCHMARK(BM_PlainCopy)->Apply(PictureTiming);

void BM_ZoomPicture(benchmark::State &state)
{
    const Picture &source = DocumentPicture();
    const int row = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Picture zoomed = SingleImageGeometry::ZoomPicture(source, row);
        benchmark::DoNotOptimize(zoomed.constBits());
    }
}
BENCHMARK(BM_ZoomPicture)->DenseRange(1, 4)->Apply(PictureTiming);

void BM_PaintVisible(benchmark::State &state)
{
    const Picture shown = SingleImageGeometry::ZoomPicture(DocumentPicture(), 1);
    QImage canvas(1700, 1000, QImage::Format_RGB32);
    int step = 0;
    for (auto _ : state) {
        QPainter g(&canvas);
        const QRect source(QPoint(step % 2000, step % 1000), canvas.size());
        g.drawImage(QPoint(0, 0), shown, source);
        ++step;
    }
}
BENCHMARK(BM_PaintVisible)->Apply(PictureTiming);

// The class, not its accessor function of the same name.
using SingleImageWindow = class frmSingleImage;

/// The row of the zoom popup that shows "75%".
constexpr int kThreeQuarters = 1;

/// The window, built directly rather than through its accessor and on screen, so that it paints as the
/// user sees it; deleted with its document unsaved.
struct ShownWindow
{
    ShownWindow() { ShowOnScreen(window); }
    ~ShownWindow()
    {
        window->isDirty = false;
        delete window;
    }
    ShownWindow(const ShownWindow &) = delete;
    ShownWindow &operator=(const ShownWindow &) = delete;

    /// Makes the whole document the window's at 100 %. It is named after a file that is never read, so
    /// that no temporary copy of it is written.
    void Open() const { window->mOpenPicture(DocumentPicture(), QStringLiteral("document.png")); }

    SingleImageWindow *window = new SingleImageWindow();
};

void BM_SingleImageWindowZoom(benchmark::State &state)
{
    const ShownWindow shown;
    SingleImageWindow *window = shown.window;
    shown.Open();
    TimeWithStallProbe(
        state, [window](benchmark::State &) { window->zoomMenu->setCurrentIndex(0); },
        [window](benchmark::State &) { window->zoomMenu->setCurrentIndex(kThreeQuarters); });
    if (window->pImage.size() != SingleImageGeometry::ZoomedSize(DocumentPicture().size(), kThreeQuarters))
        state.SkipWithError("the window did not zoom");
}
BENCHMARK(BM_SingleImageWindowZoom)->Apply(PictureTiming);

void BM_SingleImageWindowCrop(benchmark::State &state)
{
    const ShownWindow shown;
    SingleImageWindow *window = shown.window;
    TimeWithStallProbe(
        state,
        [&shown, window](benchmark::State &) {
            shown.Open();
            window->zoomMenu->setCurrentIndex(kThreeQuarters);
            window->mSelectAll();
        },
        [window](benchmark::State &) { window->_mnuCrop_Action(); });
    if (window->pImageFull.size() == DocumentPicture().size() || window->pImageFull.width() < kWidth * 9 / 10)
        state.SkipWithError("the window did not crop its whole picture");
}
BENCHMARK(BM_SingleImageWindowCrop)->Apply(PictureTiming);

/// The user of "Resize Image": the dialog is answered with 3600 x 2400 at once.
class ResizingUi : public AnsweringUi
{
public:
    int showModal(QDialog &dialog) override
    {
        auto *sizer = qobject_cast<frmImageSize *>(&dialog);
        if (!sizer)
            return AnsweringUi::showModal(dialog);
        sizer->keepProportionsBox->setChecked(false);
        sizer->widthField->setText(QStringLiteral("3600"));
        sizer->heightField->setText(QStringLiteral("2400"));
        sizer->resizeButton->click();
        return sizer->result();
    }
};

void BM_SingleImageWindowResize(benchmark::State &state)
{
    auto *answering = new ResizingUi;
    std::unique_ptr<UiServices> before = SetUiServices(std::unique_ptr<UiServices>(answering));
    {
        const ShownWindow shown;
        SingleImageWindow *window = shown.window;
        TimeWithStallProbe(
            state, [&shown](benchmark::State &) { shown.Open(); },
            [window](benchmark::State &) { window->_mnuResizeImage_Action(); });
        if (window->pImageFull.size() != QSize(3600, 2400) || !answering->messages.isEmpty())
            state.SkipWithError("the window did not resize its picture");
    }
    SetUiServices(std::move(before));
}
BENCHMARK(BM_SingleImageWindowResize)->Apply(PictureTiming);

} // namespace

int main(int argc, char **argv)
{
    return RunWithApplication<QApplication>(argc, argv);
}
