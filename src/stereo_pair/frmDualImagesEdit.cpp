/*
 * Turns the user's edits of offsets, orientation and crop into new window state and a new
 * conversion. The sliders lead for the offsets: arrow keys and typed numbers only move a slider,
 * and its change signal stores the alignment, rewrites the label and converts. Rotating, swapping
 * and cropping the pair replace pLeft and pRight and then convert. Cropping the result changes
 * pImage alone, so the next conversion replaces it.
 */
#include "frmDualImages.h"

#include "PreviewCanvas.h"
#include "RotatePictureByDegrees.h"
#include "SliderScales.h"
#include "app_ui/ReportingErrors.h"
#include "frmRotateDegree.h"
#include "frmScrollOffset.h"

#include "app/Module1.h"
#include "app/UiServices.h"
#include "picture/ConvertErrorDrawing.h"
#include "picture/Rotate90CW.h"
#include "picture_ui/frmDualPictureCrop.h"

#include <QKeyEvent>
#include <QLabel>
#include <QSlider>

namespace {

/// New steps and range for an offset slider, and its value back to 0. The range is set with the
/// slider's signals held, so that a value pulled in by a narrower range converts nothing by itself;
/// only the final move to 0 reports, as any other change of the offset does.
void ApplySliderScale(QSlider *slider, const SliderScale &scale)
{
    {
        const QSignalBlocker hold(slider);
        slider->setPageStep(scale.step);
        slider->setSingleStep(scale.step);
        slider->setRange(scale.minimum, scale.maximum);
    }
    // With the slider at 300 and a new range of -200 to 200, the value is pulled to 200 unheard,
    // and this move to 0 reports once. A slider already at 0 reports nothing, so a caller that
    // needs a conversion must start it itself.
    slider->setValue(0);
}

} // namespace

// ---- Offsets ----

void frmDualImages::OnHorizontalOffsetChanged()
{
    // Stored before Convert, which reads XAlignment and not the slider.
    XAlignment = horizontalOffsetSlider->value();
    horizontalOffsetLabel->setText(OffsetLabelText(XAlignment));
    Convert(false);
}

void frmDualImages::OnVerticalOffsetChanged()
{
    YAlignment = verticalOffsetSlider->value();
    verticalOffsetLabel->setText(OffsetLabelText(YAlignment));
    Convert(false);
}

void frmDualImages::SetSliderScales()
{
    if (pLeft.isNull())
        return;
    // The scale follows from the picture's width and the preview's present width, so pLeft must be
    // set first. When both offsets were away from 0, each slider reports in turn and the pair
    // converts twice, the first time still with the old vertical offset.
    ApplySliderScale(horizontalOffsetSlider, SliderScaleFor(pLeft.width(), convertedPictureCanvas->width()));
    ApplySliderScale(verticalOffsetSlider, SliderScaleFor(pLeft.height(), convertedPictureCanvas->height()));
}

bool frmDualImages::OnHorizontalOffsetLabelMouseDown(int, int)
{
    // The press is only taken here; the dialog opens on the release.
    return true;
}

void frmDualImages::OnHorizontalOffsetLabelMouseUp(int, int)
{
    AskOffset(horizontalOffsetSlider, XAlignment);
}

bool frmDualImages::OnVerticalOffsetLabelMouseDown(int, int)
{
    return true;
}

void frmDualImages::OnVerticalOffsetLabelMouseUp(int, int)
{
    AskOffset(verticalOffsetSlider, YAlignment);
}

void frmDualImages::AskOffset(QSlider *slider, int offset)
{
    // Going through the slider keeps the number in range: with -400 to 400, a 500 would become
    // 400. An unchanged number raises no signal and converts nothing, and neither does a cancelled
    // dialog.
    if (const std::optional<int> typed = AskScrollOffset(this, offset))
        slider->setValue(*typed);
}

void frmDualImages::keyReleaseEvent(QKeyEvent *event)
try {
    // A held key sends repeated releases. Skipping them makes one press one move, made when the
    // key is really let go.
    if (event->isAutoRepeat()) {
        event->ignore();
        return;
    }
    Event_KeyUp(event->key());
} catch (...) {
    ReportCaughtError();
}

void frmDualImages::Event_KeyUp(int key)
{
    QSlider *slider = nullptr;
    int step = 0;
    switch (key) {
    case Qt::Key_Up:
        slider = verticalOffsetSlider;
        step = -1;
        break;
    case Qt::Key_Down:
        slider = verticalOffsetSlider;
        step = 1;
        break;
    case Qt::Key_Left:
        slider = horizontalOffsetSlider;
        step = -1;
        break;
    case Qt::Key_Right:
        slider = horizontalOffsetSlider;
        step = 1;
        break;
    default:
        return;
    }
    // With Shift the move is made in two parts, 1 and then 4: from 10, Right gives 11 and then 15.
    // Each part that changes the value converts, and at the end of the range nothing changes.
    slider->setValue(slider->value() + step);
    if (Ui().keyboardModifiers() & Qt::ShiftModifier)
        slider->setValue(slider->value() + 4 * step);
}

// ---- Swap and rotation ----

bool frmDualImages::_mnuDISwapImages_Action()
{
    if (pLeft.isNull() || pRight.isNull())
        return true;
    // Only the pictures change places; both offsets keep their values.
    pLeft.swap(pRight);
    PicturesChanged();
    return true;
}

bool frmDualImages::_RotateBothImages90CW_Action()
{
    // Each side turns on its own, so this also works with one picture loaded; Convert then finds
    // the other missing and makes no result.
    if (!pLeft.isNull())
        pLeft = Module1::Rotate90CW(pLeft);
    if (!pRight.isNull())
        pRight = Module1::Rotate90CW(pRight);
    PicturesChanged();
    return true;
}

bool frmDualImages::_RotateLeftImagexDegrees_Action()
{
    RotateSideByDegrees(Side::Left);
    return true;
}

bool frmDualImages::_RotateRightImagexDegrees_Action()
{
    RotateSideByDegrees(Side::Right);
    return true;
}

void frmDualImages::RotateSideByDegrees(Side side)
{
    const SideParts parts = PartsOf(side);
    if (parts.picture.isNull())
        return;
    const std::optional<double> degrees = AskRotateDegrees(this);
    if (!degrees)
        return;
    // The picture in parts is a reference, so this writes to pLeft or pRight itself. The turned
    // picture is complete before the assignment, so a failure in making it leaves the old one in
    // place.
    parts.picture = RotatePictureByDegrees(parts.picture, *degrees);
    RefreshNow(parts.canvas);
    Convert(false);
}

// ---- Cropping ----

bool frmDualImages::_mnuCrop_Action()
{
    mCrop();
    return true;
}

bool frmDualImages::_mnuDualCropConverted_Action()
{
    CropConverted();
    return true;
}

void frmDualImages::mCrop()
{
    if (pLeft.isNull() || pRight.isNull()) {
        Ui().msgBox(QStringLiteral("Please select images before cropping."));
        return;
    }
    // The pictures are shared with the dialog, not copied, so they exist once however large they are;
    // a crop that fails keeps them and shows the error in the result alone.
    const Picture left = pLeft;
    const Picture right = pRight;
    bool failed = false;
    try {
        const CropOutcome crop = RunDualPictureCrop(this, left, right);
        // Both sides are taken over together, so the pair never mixes a cropped picture with an
        // uncropped one.
        if (crop.result == CropResult::Cropped) {
            pLeft = crop.first;
            pRight = crop.second;
        }
        failed = crop.result == CropResult::Failed;
    } catch (const std::exception &) {
        failed = true;
    }
    if (failed) {
        // The pair is as it was, so its previews stand; only the result shows the error.
        pLeft = left;
        pRight = right;
        pImage = ConvertErrorCopy();
        // The result may just have gone from nothing to the error picture, and the save and print
        // items depend on it.
        Event_EnableMenuItems();
        RefreshNow(convertedPictureCanvas);
        return;
    }
    // A dialog that ended neither cropped nor failed also comes here, and the unchanged pair
    // converts again.
    PicturesChanged();
}

void frmDualImages::CropConverted()
{
    if (pImage.isNull()) {
        Ui().msgBox(QStringLiteral("Please convert the images before cropping."));
        return;
    }
    try {
        const CropOutcome crop = RunDualPictureCrop(this, pImage);
        if (crop.result == CropResult::Cropped)
            pImage = crop.first;
        else if (crop.result == CropResult::Failed)
            pImage = ConvertErrorCopy();
    } catch (const std::exception &) {
        // The error picture takes the place of the result that was to be cropped; the source pair
        // is untouched, so converting again brings a result back.
        pImage = ConvertErrorCopy();
    }
    RefreshNow(convertedPictureCanvas);
}
