/*
 * Lets the user pick, with two sliders, which part of an over-sized picture pair shows in a card's
 * boxes. The pair is reduced to two previews of equal size, the sliders range over the pixels by
 * which a preview exceeds its canvas, and a slider move repaints both canvases with the same
 * shift. Percents become slider pixels when the dialog opens and percents again when it is
 * confirmed.
 */
#include "frmHolmesCardOffset.h"

#include "CardCanvas.h"
#include "CardFitting.h"
#include "PairPictures.h"
#include "app_ui/ReportingErrors.h"

#include "app_ui/FixedDialog.h"
#include "app_ui/LayoutControls.h"

#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include <algorithm>

namespace {

QSlider *MakeOffsetSlider(QWidget *parent, Qt::Orientation orientation, const QRect &place)
{
    // The maximum of 100 is provisional: setScrollValue() replaces it with the real overhang.
    return LayoutControls::MakeSlider(parent, orientation, place, 0, 100, 0, 20);
}

} // namespace

frmHolmesCardOffset::frmHolmesCardOffset(const Picture &left, const Picture &right, const cHolmesCard &card,
                                         OffsetPercents offsets, QWidget *parent)
    : QDialog(parent), myOffsets(offsets)
{
    SetUpFixedDialog(*this, QStringLiteral("Holmes Card Offset"), QSize(492, 333));
    CreateControls();
    MakePreviews(left, right, card);
    // Comes last because the overhang is the preview size less the canvas size, and MakePreviews()
    // sets both.
    setScrollValue();
}

void frmHolmesCardOffset::CreateControls()
{
    leftBoxCanvas = new CardCanvas(this);
    leftBoxCanvas->setGeometry(58, 14, 198, 230);
    rightBoxCanvas = new CardCanvas(this);
    rightBoxCanvas->setGeometry(274, 14, 198, 230);
    xOffsetSlider = MakeOffsetSlider(this, Qt::Horizontal, QRect(58, 256, 414, 23));
    setAndCloseButton = AddDefaultButton(*this, QStringLiteral("Set and Close"), QRect(341, 291, 131, 22),
                                         [this] { OnSetAndCloseClicked(); });
    cancelButton = AddCancelButton(*this, QRect(20, 291, 80, 22), [this] { reject(); });
    // Built upright: the vertical slider's top is its minimum, so a larger offset shows a lower part.
    yOffsetSlider = MakeOffsetSlider(this, Qt::Vertical, QRect(20, 14, 26, 230));
    yOffsetSlider->setInvertedAppearance(true);

    leftBoxCanvas->Paint = [this](QPainter &g) { OnLeftBoxPaint(g); };
    rightBoxCanvas->Paint = [this](QPainter &g) { OnRightBoxPaint(g); };
    connect(xOffsetSlider, &QSlider::valueChanged, this, Reporting(this, &frmHolmesCardOffset::OnOffsetChanged));
    connect(yOffsetSlider, &QSlider::valueChanged, this, Reporting(this, &frmHolmesCardOffset::OnOffsetChanged));
}

void frmHolmesCardOffset::MakePreviews(const Picture &left, const Picture &right, const cHolmesCard &card)
{
    RequirePicture(left, "The left picture");
    RequirePicture(right, "The right picture");
    // A box side beyond what a picture can have is reduced like any other; the card's own checks
    // refuse it when it is composed.
    const QSize box(int(std::clamp<qint64>(card.PictureWidth, 1, 32767)),
                    int(std::clamp<qint64>(card.PictureHeight, 1, 32767)));
    const QSize canvas = OffsetCanvasSize(box);
    leftBoxCanvas->resize(canvas);
    rightBoxCanvas->resize(canvas);
    // Only the left picture sets the size; the right one is stretched to it, so one pair of
    // offsets fits both.
    const QSize preview = OffsetPreviewSize(left.size(), canvas);
    pLeft = CardPair::StretchedCopy(left, preview);
    pRight = CardPair::StretchedCopy(right, preview);
}

void frmHolmesCardOffset::setScrollValue()
{
    const int horizontal = pLeft.width() - leftBoxCanvas->width();
    const int vertical = pLeft.height() - leftBoxCanvas->height();
    // The maximum must come before the value, since a slider keeps its value within its range:
    // with 100 still in force, a position of 120 would end at 100.
    xOffsetSlider->setMaximum(horizontal);
    yOffsetSlider->setMaximum(vertical);
    xOffsetSlider->setValue(OffsetSliderValue(horizontal, myOffsets.x));
    yOffsetSlider->setValue(OffsetSliderValue(vertical, myOffsets.y));
    if (horizontal <= 0)
        xOffsetSlider->setEnabled(false);
    if (vertical <= 0)
        yOffsetSlider->setEnabled(false);
}

QPoint frmHolmesCardOffset::Shown() const
{
    // A negative overhang pulls a disabled slider's range below 0, so its value must not be used
    // as a shift.
    return {xOffsetSlider->isEnabled() ? xOffsetSlider->value() : 0,
            yOffsetSlider->isEnabled() ? yOffsetSlider->value() : 0};
}

// The shift is negated: with the sliders at 30 and 10 the preview starts at (-30, -10), so its
// first 30 columns and 10 rows fall outside the canvas.
void frmHolmesCardOffset::OnLeftBoxPaint(QPainter &g)
{
    if (!pLeft.isNull())
        g.drawImage(-Shown(), pLeft);
}

void frmHolmesCardOffset::OnRightBoxPaint(QPainter &g)
{
    if (!pRight.isNull())
        g.drawImage(-Shown(), pRight);
}

void frmHolmesCardOffset::OnOffsetChanged()
{
    leftBoxCanvas->repaint();
    rightBoxCanvas->repaint();
}

void frmHolmesCardOffset::OnSetAndCloseClicked()
{
    myChosenOffsets = OffsetPercents{OffsetPercent(xOffsetSlider->value(), xOffsetSlider->maximum()),
                                     OffsetPercent(yOffsetSlider->value(), yOffsetSlider->maximum())};
    accept();
}
