/*
 * Shows one picture, or two composed into one preview, in a modal dialog and cuts one dragged
 * rectangle out of each. The constructor composes the preview first, because the layout step needs
 * its fitted size. The canvas's paint and mouse events arrive through the dialog's event filter,
 * which hands them to the press, drag, release and paint handlers. These share an optional
 * selection in preview pixels, turned into picture pixels only when the crop is made. Each way of
 * ending fills the outcome before closing the dialog, and the caller reads it once the modal loop
 * returns.
 */
#include "frmDualPictureCrop.h"

#include "app/UiServices.h"
#include "app_ui/LayoutControls.h"
#include "app_ui/ReportingErrors.h"
#include "picture/CropPixels.h"
#include "picture/ShippedPictures.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <exception>

namespace {

constexpr QSize kDesignSize{800, 654};

/// The rectangle's pixels including its outline, as a repaint region.
QRegion SelectionRegion(const std::optional<CropSelection> &selection)
{
    // An empty region adds nothing when RefreshSelection unites it with the other one.
    return selection ? QRegion(selection->rect()) : QRegion();
}

} // namespace

CropOutcome RunDualPictureCrop(QWidget *parent, const Picture &first, const Picture &second)
{
    frmDualPictureCrop dialog(first, second, parent);
    Ui().showModal(dialog);
    return dialog.outcome();
}

frmDualPictureCrop::frmDualPictureCrop(const Picture &first, const Picture &second, QWidget *parent)
    : QDialog(parent), myFirst(first), mySecond(second)
{
    setWindowTitle(QStringLiteral("Crop"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    previewCanvas = new QWidget(this);
    previewCanvas->setGeometry(0, 0, kCropPreviewLimit.width(), kCropPreviewLimit.height());
    previewCanvas->setFocusPolicy(Qt::NoFocus);
    // Every paint covers its whole area from the composed preview, so nothing needs erasing first.
    previewCanvas->setAttribute(Qt::WA_OpaquePaintEvent);
    previewCanvas->installEventFilter(this);
    if (const std::optional<QCursor> cursor = Crosshair1())
        previewCanvas->setCursor(*cursor);

    cropButton = new QPushButton(QStringLiteral("Crop and Close"), this);
    cropButton->setDefault(true);
    cropButton->setEnabled(false);
    connect(cropButton, &QPushButton::clicked, this, Reporting(this, &frmDualPictureCrop::OnCropClicked));
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    // Push buttons in a dialog are auto-default, so a focused Cancel would otherwise take Return
    // away from the crop button.
    cancelButton->setAutoDefault(false);
    connect(cancelButton, &QPushButton::clicked, this, Reporting(this, &frmDualPictureCrop::OnCancelClicked));
    widthLabel = LayoutControls::MakeLabel(this, QStringLiteral("Width:"), {307, 614, 80, 20}, Qt::AlignLeft, 12);
    heightLabel = LayoutControls::MakeLabel(this, QStringLiteral("Height:"), {413, 613, 80, 20}, Qt::AlignLeft, 12);
    for (QLabel *label : {widthLabel, heightLabel})
        label->setStyleSheet(QStringLiteral("color: black;"));

    ComposePreview();
    PlaceControls();
}

void frmDualPictureCrop::ComposePreview()
{
    RequirePicture(myFirst, "The picture to crop");
    myFit = FitCropPreview(myFirst.size());
    const Picture pleft = PreviewLayer(myFirst, myFit.preview);
    // Without a second picture the first layer fills both places. A second picture is fitted to
    // the first one's preview size, whatever its own.
    const Picture pRight = mySecond.isNull() ? pleft : PreviewLayer(mySecond, myFit.preview);
    pPreview = ComposeCropPreview(pleft, pRight);
}

void frmDualPictureCrop::PlaceControls()
{
    // Only a picture too large to fit (a side over 32040 or 24040 pixels) has a preview over the limit;
    // the dialog then grows so that the buttons stay below the preview.
    const int dx = std::max(0, myFit.preview.width() - kCropPreviewLimit.width());
    const int dy = std::max(0, myFit.preview.height() - kCropPreviewLimit.height());
    previewCanvas->setGeometry(QRect(QPoint(0, 0), myFit.preview));
    // The crop button moves right and down, the other controls only down. A preview 40 pixels over
    // the limit in width puts it at x = 697 in a dialog 840 wide.
    cropButton->setGeometry(657 + dx, 612 + dy, 123, 22);
    cancelButton->setGeometry(20, 612 + dy, 80, 22);
    widthLabel->setGeometry(307, 614 + dy, 80, 20);
    heightLabel->setGeometry(413, 613 + dy, 80, 20);
    setFixedSize(kDesignSize + QSize(dx, dy));
}

bool frmDualPictureCrop::OnPreviewMouseDown(int x, int y)
{
    // Nothing is repainted yet: the old rectangle stays visible until a drag or the release
    // refreshes it, its region still held in myPainted.
    mySelection.reset();
    myDragStart = QPoint(x, y);
    return true;
}

void frmDualPictureCrop::OnPreviewMouseDrag(int x, int y)
{
    // Shift is read at every move, so pressing or releasing it during a drag takes effect with the
    // next move.
    const bool square = Ui().keyboardModifiers().testFlag(Qt::ShiftModifier);
    mySelection = DragSelection(myDragStart, QPoint(x, y), myFit.preview, square);
    widthLabel->setText(QStringLiteral("Width: %1").arg(mySelection->width()));
    heightLabel->setText(QStringLiteral("Height: %1").arg(mySelection->height()));
    RefreshSelection();
}

void frmDualPictureCrop::OnPreviewMouseUp(int x, int y)
{
    // A drag that ends empty counts as no selection, so a plain click clears the rectangle and
    // disables the crop button.
    if (mySelection && mySelection->isEmpty())
        mySelection.reset();
    cropButton->setEnabled(mySelection.has_value());
    RefreshSelection();
}

void frmDualPictureCrop::RefreshSelection()
{
    const QRegion now = SelectionRegion(mySelection);
    // The old region is included because a shrinking rectangle would otherwise leave its shading
    // behind.
    previewCanvas->update(myPainted | now);
    myPainted = now;
}

void frmDualPictureCrop::OnPreviewPaint(QPainter &g)
{
    if (pPreview.isNull())
        return;
    g.drawImage(0, 0, pPreview);
    if (!mySelection)
        return;
    const Picture shaded = ShadeSelection(pPreview, *mySelection);
    if (!shaded.isNull())
        g.drawImage(mySelection->rect().intersected(pPreview.rect()).topLeft(), shaded);
}

void frmDualPictureCrop::OnCropClicked()
{
    if (!mySelection)
        return;
    // Both cut-outs are made before the outcome holds either, so a failure hands back neither.
    try {
        // The area is worked out from the first picture's size and used unchanged for the second.
        const QRect area = CropArea(*mySelection, myFit, myFirst.size());
        Picture first = CutOut(myFirst, area);
        Picture second = mySecond.isNull() ? Picture() : CutOut(mySecond, area);
        myOutcome = {CropResult::Cropped, std::move(first), std::move(second)};
        done(QDialog::Accepted);
    } catch (const std::exception &) {
        // A standard exception stops here, so the caller learns of the failure only from the
        // result.
        myOutcome = {CropResult::Failed, {}, {}};
        done(QDialog::Rejected);
    }
}

void frmDualPictureCrop::OnCancelClicked()
{
    myOutcome = {CropResult::Cancelled, {}, {}};
    // The base class is named because the override calls this method, and an unqualified call
    // would recurse without end.
    QDialog::reject();
}

void frmDualPictureCrop::reject()
try {
    OnCancelClicked();
} catch (...) {
    ReportCaughtError();
}

bool frmDualPictureCrop::eventFilter(QObject *watched, QEvent *event)
try {
    if (watched != previewCanvas)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter g(previewCanvas);
        OnPreviewPaint(g);
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint at = mouse->position().toPoint();
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
            return OnPreviewMouseDown(at.x(), at.y());
        // A move event carries no single changed button, so the held buttons are tested instead.
        if (event->type() == QEvent::MouseMove && mouse->buttons().testFlag(Qt::LeftButton))
            OnPreviewMouseDrag(at.x(), at.y());
        else if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
            OnPreviewMouseUp(at.x(), at.y());
        return true;
    }
    default:
        return QDialog::eventFilter(watched, event);
    }
} catch (...) {
    // Exceptions must not travel through Qt's event dispatch; the event then counts as handled.
    ReportCaughtError();
    return true;
}
