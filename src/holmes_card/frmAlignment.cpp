/*
 * Lets the user slide a half-transparent right picture over the left one and keeps the chosen
 * offset. The constructor creates the controls, then the two canvas-sized copies, then gives the
 * sliders their scales, ranges and starting values, each step relying on the one before. Slider
 * values are in source pixels throughout and are divided by xScale and yScale only for drawing.
 * Moving a slider updates the labels and repaints the canvas; the offset reaches myChosenShift
 * only through the "Set Alignment" button, so cancelling does not change it.
 */
#include "frmAlignment.h"

#include "CardCanvas.h"
#include "CardFitting.h"
#include "PairPictures.h"
#include "app_ui/ReportingErrors.h"

#include "app_ui/FixedDialog.h"
#include "app_ui/LayoutControls.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

namespace {

// The canvas widget, both stretched copies, the composed picture and the scales all use this size;
// they have to agree for the preview to show the true offset.
constexpr int kCanvasWidth = 480;
constexpr int kCanvasHeight = 320;
/// The mask grey 127 of the right copy: 127 / 255 transparent, so drawn at 128 / 255.
constexpr int kRightOpacity = 255 - 127;

QSlider *MakeShiftSlider(QWidget *parent, Qt::Orientation orientation, const QRect &place)
{
    // The range and step given here are provisional; SetShiftRange replaces them once the picture
    // size is known.
    return LayoutControls::MakeSlider(parent, orientation, place, -100, 100, 0, 1);
}

QLabel *MakeShiftLabel(QWidget *parent, const QRect &place)
{
    QLabel *label = LayoutControls::MakeLabel(parent, QStringLiteral("0"), place, Qt::AlignCenter, 12);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 0));
    label->setPalette(palette);
    return label;
}

/// A shift slider steps by one canvas pixel, `scale` source pixels, up to 60 canvas pixels either way.
void SetShiftRange(QSlider *slider, int scale, int shift)
{
    slider->setPageStep(scale);
    slider->setSingleStep(scale);
    slider->setMaximum(60 * scale);
    slider->setMinimum(-60 * scale);
    // The value comes after the range because QSlider clamps it: at scale 5 the range is -300 to
    // 300, so a shift of 400 would become 300.
    slider->setValue(shift);
}

} // namespace

frmAlignment::frmAlignment(const Picture &left, const Picture &right, QPoint shift, QWidget *parent) : QDialog(parent)
{
    SetUpFixedDialog(*this, QStringLiteral("Alignment"), QSize(561, 420));
    CreateControls();
    CreateFullPicts(left, right);
    // Both scales come from the left picture's size alone. A non-zero shift makes the sliders emit
    // valueChanged, which fills in the labels; a zero shift emits nothing and leaves their initial
    // "0".
    SetSliders(left.size(), shift);
    previewCanvas->repaint();
}

void frmAlignment::CreateControls()
{
    cancelButton = AddCancelButton(*this, QRect(20, 378, 80, 22), [this] { reject(); });
    cancelButton->setText(QStringLiteral("&Cancel"));
    setAlignmentButton = new QPushButton(QStringLiteral("&Set Alignment"), this);
    setAlignmentButton->setGeometry(424, 378, 117, 22);
    // Push buttons in a QDialog are auto-default, so without this Enter could trigger the button.
    setAlignmentButton->setAutoDefault(false);
    previewCanvas = new CardCanvas(this);
    previewCanvas->setGeometry(61, 14, kCanvasWidth, kCanvasHeight);
    xShiftSlider = MakeShiftSlider(this, Qt::Horizontal, QRect(96, 346, 445, 29));
    xShiftLabel = MakeShiftLabel(this, QRect(61, 346, 29, 20));
    yShiftLabel = MakeShiftLabel(this, QRect(20, 14, 29, 20));
    // Upright with its minimum at the top: a larger value moves the right picture down.
    yShiftSlider = MakeShiftSlider(this, Qt::Vertical, QRect(20, 46, 29, 288));
    yShiftSlider->setInvertedAppearance(true);

    setTabOrder(cancelButton, setAlignmentButton);
    setTabOrder(setAlignmentButton, xShiftSlider);
    setTabOrder(xShiftSlider, yShiftSlider);

    connect(setAlignmentButton, &QPushButton::clicked, this, Reporting(this, &frmAlignment::OnSetAlignmentClicked));
    previewCanvas->Paint = [this](QPainter &g) { OnPreviewPaint(g); };
    connect(xShiftSlider, &QSlider::valueChanged, this, Reporting(this, &frmAlignment::OnShiftChanged));
    connect(yShiftSlider, &QSlider::valueChanged, this, Reporting(this, &frmAlignment::OnShiftChanged));
    // A QLabel has no clicked signal, so eventFilter watches the mouse events of both labels and
    // turns a click into a reset of that direction.
    xShiftLabel->installEventFilter(this);
    yShiftLabel->installEventFilter(this);
}

void frmAlignment::SetSliders(QSize picture, QPoint shift)
{
    xScale = AlignmentScale(picture.width(), kCanvasWidth);
    SetShiftRange(xShiftSlider, xScale, shift.x());
    yScale = AlignmentScale(picture.height(), kCanvasHeight);
    SetShiftRange(yShiftSlider, yScale, shift.y());
}

void frmAlignment::CreateFullPicts(const Picture &left, const Picture &right)
{
    RequirePicture(left, "The left picture");
    RequirePicture(right, "The right picture");
    // Both pictures are stretched to the full canvas whatever their proportions, so that they lie
    // over each other point for point at shift 0.
    const QSize canvas(kCanvasWidth, kCanvasHeight);
    pLeft = CardPair::StretchedCopy(left, canvas);
    // ARGB32 supplies the alpha byte written below and is not premultiplied, so the colours can
    // stay as they are. White at opacity 128 over a black left picture shows as grey 128.
    pRight = CardPair::StretchedCopy(right, canvas).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pRight.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(pRight.scanLine(y));
        for (int x = 0; x < pRight.width(); ++x)
            row[x] = (row[x] & 0x00FFFFFF) | (QRgb(kRightOpacity) << 24);
    }
}

void frmAlignment::UpdateCanvas(QPainter &g)
{
    // The picture starts without defined contents, which is fine because the left copy covers all
    // of it. Where the shifted right copy does not reach, the left one shows at full strength.
    Picture composed = NewPictureToOverwrite(kCanvasWidth, kCanvasHeight);
    {
        QPainter painter(&composed);
        painter.drawImage(0, 0, pLeft);
        // Dividing as real numbers keeps fractions of a canvas pixel: a slider value of 7 at scale
        // 5 moves the right picture by 1.4 pixels, not 1.
        painter.drawImage(QPointF(double(xShiftSlider->value()) / xScale, double(yShiftSlider->value()) / yScale),
                          pRight);
    }
    g.drawImage(0, 0, composed);
}

void frmAlignment::OnPreviewPaint(QPainter &g)
{
    // The left copy is null until CreateFullPicts has run, so an earlier paint draws nothing.
    if (!pLeft.isNull())
        UpdateCanvas(g);
}

void frmAlignment::OnShiftChanged()
{
    // Both sliders share this slot, so both labels are refreshed whichever one moved.
    xShiftLabel->setText(AlignmentLabel(xShiftSlider->value()));
    yShiftLabel->setText(AlignmentLabel(yShiftSlider->value()));
    // An immediate repaint, unlike update(), lets the preview follow the slider during a drag.
    previewCanvas->repaint();
}

bool frmAlignment::OnXShiftLabelMouseDown(int, int)
{
    return true;
}

void frmAlignment::OnXShiftLabelMouseUp(int, int)
{
    // The position is not looked at, so a release outside the label resets as well. The slider's
    // own signal then updates the label and the preview.
    xShiftSlider->setValue(0);
}

bool frmAlignment::OnYShiftLabelMouseDown(int, int)
{
    return true;
}

void frmAlignment::OnYShiftLabelMouseUp(int, int)
{
    yShiftSlider->setValue(0);
}

void frmAlignment::OnSetAlignmentClicked()
{
    // Stored before accept(), so that whoever reacts to the dialog closing already finds the new
    // shift.
    myChosenShift = QPoint(xShiftSlider->value(), yShiftSlider->value());
    accept();
}

bool frmAlignment::eventFilter(QObject *watched, QEvent *event)
try {
    if (watched == xShiftLabel || watched == yShiftLabel) {
        const bool horizontal = watched == xShiftLabel;
        if (event->type() == QEvent::MouseButtonPress) {
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            // The handlers return true, which stops the press from going on to the label itself.
            return horizontal ? OnXShiftLabelMouseDown(at.x(), at.y()) : OnYShiftLabelMouseDown(at.x(), at.y());
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            if (horizontal)
                OnXShiftLabelMouseUp(at.x(), at.y());
            else
                OnYShiftLabelMouseUp(at.x(), at.y());
            // The mouse button is not examined, so a right click resets the shift too.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
} catch (...) {
    ReportCaughtError();
    // After a failure the event counts as handled and goes no further.
    return true;
}
