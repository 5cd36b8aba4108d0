#include "frmHolmesCardOffset.h"

#include "CardCanvas.h"
#include "CardFitting.h"
#include "PairPictures.h"
#include "cHolmesCard.h"

#include "app/Exceptions.h"
#include "app/Module1.h"
#include "app_ui/FixedDialog.h"
#include "app_ui/LayoutControls.h"

#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include <algorithm>

namespace {

QSlider *MakeSlider(QWidget *parent, Qt::Orientation orientation, const QRect &place)
{
    return LayoutControls::MakeSlider(parent, orientation, place, 0, 100, 0, 20);
}

} // namespace

frmHolmesCardOffset::frmHolmesCardOffset(QWidget *parent) : QDialog(parent)
{
    SetUpFixedDialog(*this, QStringLiteral("Holmes Card Offset"), QSize(492, 333));
    CreateControls();
    Event_Open();
}

void frmHolmesCardOffset::CreateControls()
{
    Canvas1 = new CardCanvas(this);
    Canvas1->setGeometry(58, 14, 198, 230);
    Canvas2 = new CardCanvas(this);
    Canvas2->setGeometry(274, 14, 198, 230);
    Slider1 = MakeSlider(this, Qt::Horizontal, QRect(58, 256, 414, 23));
    PushButton1 = AddDefaultButton(*this, QStringLiteral("Set and Close"), QRect(341, 291, 131, 22),
                                   [this] { PushButton1_Action(); });
    PushButton2 = AddCancelButton(*this, QRect(20, 291, 80, 22), [this] { PushButton2_Action(); });
    // Built upright: the vertical slider's top is its minimum, so a larger offset shows a lower part.
    Slider2 = MakeSlider(this, Qt::Vertical, QRect(20, 14, 26, 230));
    Slider2->setInvertedAppearance(true);

    Canvas1->Paint = [this](QPainter &g) { Canvas1_Paint(g); };
    Canvas2->Paint = [this](QPainter &g) { Canvas2_Paint(g); };
    connect(Slider1, &QSlider::valueChanged, this, &frmHolmesCardOffset::Slider1_ValueChanged);
    connect(Slider2, &QSlider::valueChanged, this, &frmHolmesCardOffset::Slider2_ValueChanged);
}

void frmHolmesCardOffset::Event_Open()
{
    if (!Module1::gHolmesCard)
        throw NilObjectException(QStringLiteral("The offset dialog has no card settings."));
    RequirePicture(Module1::gPicture, "The left picture");
    RequirePicture(Module1::gPicture2, "The right picture");
    const cHolmesCard &card = *Module1::gHolmesCard;
    // A box side beyond what a picture can have is reduced like any other; the card's own checks
    // refuse it when it is composed.
    const QSize box(int(std::clamp<qint64>(card.PictureWidth, 1, 32767)),
                    int(std::clamp<qint64>(card.PictureHeight, 1, 32767)));
    const QSize canvas = OffsetCanvasSize(box);
    Canvas1->resize(canvas);
    Canvas2->resize(canvas);
    const QSize preview = OffsetPreviewSize(Module1::gPicture.size(), canvas);
    pLeft = CardPair::StretchedCopy(Module1::gPicture, preview);
    pRight = CardPair::StretchedCopy(Module1::gPicture2, preview);
    setScrollValue();
}

void frmHolmesCardOffset::setScrollValue()
{
    const int horizontal = pLeft.width() - Canvas1->width();
    const int vertical = pLeft.height() - Canvas1->height();
    Slider1->setMaximum(horizontal);
    Slider2->setMaximum(vertical);
    Slider1->setValue(OffsetSliderValue(horizontal, Module1::gInteger));
    Slider2->setValue(OffsetSliderValue(vertical, Module1::gInteger2));
    if (horizontal <= 0)
        Slider1->setEnabled(false);
    if (vertical <= 0)
        Slider2->setEnabled(false);
}

QPoint frmHolmesCardOffset::Shown() const
{
    return {Slider1->isEnabled() ? Slider1->value() : 0, Slider2->isEnabled() ? Slider2->value() : 0};
}

void frmHolmesCardOffset::Canvas1_Paint(QPainter &g)
{
    if (!pLeft.isNull())
        g.drawImage(-Shown(), pLeft);
}

void frmHolmesCardOffset::Canvas2_Paint(QPainter &g)
{
    if (!pRight.isNull())
        g.drawImage(-Shown(), pRight);
}

void frmHolmesCardOffset::Slider1_ValueChanged()
{
    Canvas1->repaint();
    Canvas2->repaint();
}

void frmHolmesCardOffset::Slider2_ValueChanged()
{
    Canvas1->repaint();
    Canvas2->repaint();
}

void frmHolmesCardOffset::PushButton1_Action()
{
    Module1::gInteger = OffsetPercent(Slider1->value(), Slider1->maximum());
    Module1::gInteger2 = OffsetPercent(Slider2->value(), Slider2->maximum());
    accept();
}

void frmHolmesCardOffset::PushButton2_Action()
{
    reject();
}
