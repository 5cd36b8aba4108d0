/*
 * Lets the user drag a rectangle over a preview of one or two pictures and cuts the same area from
 * both. Module1::gPicture and Module1::gPicture2 are input and output alike: the first must be set
 * before the dialog is built, and both are replaced only when the crop succeeds. The canvas's
 * mouse events reach the handlers through eventFilter and change mySelection, which painting and
 * the crop button then read. Each way of closing sets myOutcome first, and RunDualPictureCrop
 * returns it.
 */
#include "frmDualPictureCrop.h"

#include "CropPixels.h"
#include "app/LayoutFont.h"

#include "ShippedPictures.h"
#include "app/Module1.h"
#include "app/UiServices.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <exception>

namespace {

constexpr QSize kDesignSize{800, 654};

QLabel *MakeLabel(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setFont(LayoutFont(label->font(), 12));
    label->setStyleSheet(QStringLiteral("color: black;"));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

/// The rectangle's pixels including its outline, as a repaint region.
QRegion SelectionRegion(const std::optional<CropSelection> &selection)
{
    // No selection gives an empty region, which adds nothing when RefreshSelection unites it with
    // another.
    return selection ? QRegion(selection->rect()) : QRegion();
}

} // namespace

CropResult RunDualPictureCrop(QWidget *parent)
{
    frmDualPictureCrop dialog(parent);
    Ui().showModal(dialog);
    return dialog.outcome();
}

frmDualPictureCrop::frmDualPictureCrop(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Crop"));
    // With these hints the title bar has no close button, which leaves the two buttons and the
    // Escape key as ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    Canvas1 = new QWidget(this);
    Canvas1->setGeometry(0, 0, kCropPreviewLimit.width(), kCropPreviewLimit.height());
    Canvas1->setFocusPolicy(Qt::NoFocus);
    // Every paint covers its whole area from the composed preview, so nothing needs erasing first.
    Canvas1->setAttribute(Qt::WA_OpaquePaintEvent);
    // Canvas1 is a plain QWidget, so the dialog does its painting and mouse handling for it in
    // eventFilter.
    Canvas1->installEventFilter(this);
    Canvas1_Open();

    PushButton1 = new QPushButton(QStringLiteral("Crop and Close"), this);
    PushButton1->setDefault(true);
    // Stays off until a mouse release leaves a selection that is not empty.
    PushButton1->setEnabled(false);
    connect(PushButton1, &QPushButton::clicked, this, &frmDualPictureCrop::PushButton1_Action);
    PushButton2 = new QPushButton(QStringLiteral("Cancel"), this);
    // Otherwise Cancel would become the Enter button whenever it had the focus.
    PushButton2->setAutoDefault(false);
    connect(PushButton2, &QPushButton::clicked, this, &frmDualPictureCrop::PushButton2_Action);
    Label1 = MakeLabel(this, QStringLiteral("Width:"));
    Label2 = MakeLabel(this, QStringLiteral("Height:"));

    // Has to come last, since PlaceControls moves the widgets made above.
    Event_Open();
}

void frmDualPictureCrop::Event_Open()
{
    RequirePicture(Module1::gPicture, "The picture to crop");
    // The first picture alone sets the preview size, and the second is brought to that same size.
    // Without a second picture the first one's layer serves for both sides.
    myFit = FitCropPreview(Module1::gPicture.size());
    const Picture pleft = PreviewLayer(Module1::gPicture, myFit.preview);
    const Picture pRight = Module1::gPicture2.isNull() ? pleft : PreviewLayer(Module1::gPicture2, myFit.preview);
    pPreview = ComposeCropPreview(pleft, pRight);
    PlaceControls();
}

void frmDualPictureCrop::Canvas1_Open()
{
    if (const std::optional<QCursor> cursor = Crosshair1())
        Canvas1->setCursor(*cursor);
}

void frmDualPictureCrop::PlaceControls()
{
    // Only a picture too large to fit (a side over 32040 or 24040 pixels) has a preview over the limit;
    // the dialog then grows so that the buttons stay below the preview.
    const int dx = std::max(0, myFit.preview.width() - kCropPreviewLimit.width());
    // A preview 10 pixels wider than the limit gives a dx of 10: the crop button moves from x 657
    // to 667 and the dialog widens from 800 to 810. A smaller preview gives 0, never a negative
    // shift.
    const int dy = std::max(0, myFit.preview.height() - kCropPreviewLimit.height());
    Canvas1->setGeometry(QRect(QPoint(0, 0), myFit.preview));
    PushButton1->setGeometry(657 + dx, 612 + dy, 123, 22);
    PushButton2->setGeometry(20, 612 + dy, 80, 22);
    Label1->setGeometry(307, 614 + dy, 80, 20);
    Label2->setGeometry(413, 613 + dy, 80, 20);
    setFixedSize(kDesignSize + QSize(dx, dy));
}

bool frmDualPictureCrop::Canvas1_MouseDown(int x, int y)
{
    // The press point becomes the fixed corner of the next drag. Nothing is repainted here, so the
    // old rectangle stays on screen until a move or the release refreshes it.
    mySelection.reset();
    mx = x;
    my = y;
    return true;
}

void frmDualPictureCrop::Canvas1_MouseDrag(int x, int y)
{
    // Shift is read again at every move and the rectangle rebuilt from the press point, so the key
    // can be pressed or let go in mid-drag.
    const bool square = Ui().keyboardModifiers().testFlag(Qt::ShiftModifier);
    mySelection = DragSelection(QPoint(mx, my), QPoint(x, y), myFit.preview, square);
    Label1->setText(QStringLiteral("Width: %1").arg(mySelection->width()));
    Label2->setText(QStringLiteral("Height: %1").arg(mySelection->height()));
    RefreshSelection();
}

void frmDualPictureCrop::Canvas1_MouseUp(int x, int y)
{
    // A click without a drag, or a drag that ends empty, leaves no selection and turns the crop
    // button off.
    if (mySelection && mySelection->isEmpty())
        mySelection.reset();
    PushButton1->setEnabled(mySelection.has_value());
    RefreshSelection();
}

void frmDualPictureCrop::RefreshSelection()
{
    const QRegion now = SelectionRegion(mySelection);
    // The old area is repainted along with the new one; otherwise a shrinking rectangle would
    // leave its former outline behind.
    Canvas1->update(myPainted | now);
    myPainted = now;
}

void frmDualPictureCrop::Canvas1_Paint(QPainter &g)
{
    if (pPreview.isNull())
        return;
    g.drawImage(0, 0, pPreview);
    if (!mySelection)
        return;
    const Picture shaded = ShadeSelection(pPreview, *mySelection);
    // The corner is clipped to the preview first: a rectangle whose left edge is at -3 is drawn
    // from 0.
    if (!shaded.isNull())
        g.drawImage(mySelection->rect().intersected(pPreview.rect()).topLeft(), shaded);
}

void frmDualPictureCrop::PushButton1_Action()
{
    if (!mySelection)
        return;
    // Both cut-outs are made before either global changes, so a failure leaves the caller's pictures.
    try {
        // The area is in the first picture's full-size pixels, not the preview's, and serves for
        // the second picture as well.
        const QRect area = CropArea(*mySelection, myFit, Module1::gPicture.size());
        const Picture first = CutOut(Module1::gPicture, area);
        const Picture second = Module1::gPicture2.isNull() ? Picture() : CutOut(Module1::gPicture2, area);
        Module1::gPicture = first;
        Module1::gPicture2 = second;
        myOutcome = CropResult::Cropped;
        done(QDialog::Accepted);
    } catch (const std::exception &) {
        // A failure closes the dialog too, but through done() and not reject(), so gHitCancel is
        // left untouched.
        myOutcome = CropResult::Failed;
        done(QDialog::Rejected);
    }
}

void frmDualPictureCrop::PushButton2_Action()
{
    Module1::gHitCancel = true;
    myOutcome = CropResult::Cancelled;
    // The base class is named because the override below calls this method; a plain reject() would
    // recurse without end.
    QDialog::reject();
}

void frmDualPictureCrop::reject()
{
    // Escape arrives here, and so sets the same flag and outcome as the Cancel button.
    PushButton2_Action();
}

bool frmDualPictureCrop::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != Canvas1)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter g(Canvas1);
        Canvas1_Paint(g);
        // Returning true keeps the event from the canvas's own handler.
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint at = mouse->position().toPoint();
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
            return Canvas1_MouseDown(at.x(), at.y());
        // A move event carries no button of its own, so the held buttons are tested instead; press
        // and release name the one that changed.
        if (event->type() == QEvent::MouseMove && mouse->buttons().testFlag(Qt::LeftButton))
            Canvas1_MouseDrag(at.x(), at.y());
        else if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
            Canvas1_MouseUp(at.x(), at.y());
        return true;
    }
    default:
        return QDialog::eventFilter(watched, event);
    }
}
