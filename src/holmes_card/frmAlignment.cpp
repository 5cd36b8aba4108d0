#include "frmAlignment.h"

#include "CardCanvas.h"
#include "CardFitting.h"
#include "PairPictures.h"

#include "app/LayoutFont.h"
#include "app/Module1.h"
#include "app_ui/FixedDialog.h"
#include "app_ui/LayoutControls.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

namespace {

constexpr int kCanvasWidth = 480;
constexpr int kCanvasHeight = 320;
/// The mask grey 127 of the right copy: 127 / 255 transparent, so drawn at 128 / 255.
constexpr int kRightOpacity = 255 - 127;

QSlider *MakeSlider(QWidget *parent, Qt::Orientation orientation, const QRect &place)
{
    return LayoutControls::MakeSlider(parent, orientation, place, -100, 100, 0, 1);
}

QLabel *MakeValueLabel(QWidget *parent, const QRect &place)
{
    auto *label = new QLabel(QStringLiteral("0"), parent);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(LayoutFont(label->font(), 12));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 0));
    label->setPalette(palette);
    return label;
}

} // namespace

frmAlignment::frmAlignment(QWidget *parent) : QDialog(parent)
{
    SetUpFixedDialog(*this, QStringLiteral("Alignment"), QSize(561, 420));
    CreateControls();
    Event_Open();
}

void frmAlignment::CreateControls()
{
    PushButton1 = AddCancelButton(*this, QRect(20, 378, 80, 22), [this] { PushButton1_Action(); });
    PushButton1->setText(QStringLiteral("&Cancel"));
    PushButton2 = new QPushButton(QStringLiteral("&Set Alignment"), this);
    PushButton2->setGeometry(424, 378, 117, 22);
    PushButton2->setAutoDefault(false);
    Canvas1 = new CardCanvas(this);
    Canvas1->setGeometry(61, 14, kCanvasWidth, kCanvasHeight);
    Slider1 = MakeSlider(this, Qt::Horizontal, QRect(96, 346, 445, 29));
    StaticText1 = MakeValueLabel(this, QRect(61, 346, 29, 20));
    StaticText2 = MakeValueLabel(this, QRect(20, 14, 29, 20));
    // Upright with its minimum at the top: a larger value moves the right picture down.
    Slider2 = MakeSlider(this, Qt::Vertical, QRect(20, 46, 29, 288));
    Slider2->setInvertedAppearance(true);

    setTabOrder(PushButton1, PushButton2);
    setTabOrder(PushButton2, Slider1);
    setTabOrder(Slider1, Slider2);

    connect(PushButton2, &QPushButton::clicked, this, &frmAlignment::PushButton2_Action);
    Canvas1->Paint = [this](QPainter &g) { Canvas1_Paint(g); };
    connect(Slider1, &QSlider::valueChanged, this, &frmAlignment::Slider1_ValueChanged);
    connect(Slider2, &QSlider::valueChanged, this, &frmAlignment::Slider2_ValueChanged);
    StaticText1->installEventFilter(this);
    StaticText2->installEventFilter(this);
}

void frmAlignment::Event_Open()
{
    CreateFullPicts();
    xScale = AlignmentScale(Module1::gPicture.width(), kCanvasWidth);
    Slider1->setPageStep(xScale);
    Slider1->setSingleStep(xScale);
    Slider1->setMaximum(60 * xScale);
    Slider1->setMinimum(-60 * xScale);
    Slider1->setValue(Module1::gInteger);
    yScale = AlignmentScale(Module1::gPicture.height(), kCanvasHeight);
    Slider2->setPageStep(yScale);
    Slider2->setSingleStep(yScale);
    Slider2->setMaximum(60 * yScale);
    Slider2->setMinimum(-60 * yScale);
    Slider2->setValue(Module1::gInteger2);
    Canvas1->repaint();
}

void frmAlignment::CreateFullPicts()
{
    RequirePicture(Module1::gPicture, "The left picture");
    RequirePicture(Module1::gPicture2, "The right picture");
    const QSize canvas(kCanvasWidth, kCanvasHeight);
    pLeft = CardPair::StretchedCopy(Module1::gPicture, canvas);
    pRight = CardPair::StretchedCopy(Module1::gPicture2, canvas).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pRight.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(pRight.scanLine(y));
        for (int x = 0; x < pRight.width(); ++x)
            row[x] = (row[x] & 0x00FFFFFF) | (QRgb(kRightOpacity) << 24);
    }
}

void frmAlignment::UpdateCanvas(QPainter &g)
{
    Picture composed = NewPictureToOverwrite(kCanvasWidth, kCanvasHeight);
    {
        QPainter painter(&composed);
        painter.drawImage(0, 0, pLeft);
        painter.drawImage(QPointF(double(Slider1->value()) / xScale, double(Slider2->value()) / yScale), pRight);
    }
    g.drawImage(0, 0, composed);
}

void frmAlignment::Canvas1_Paint(QPainter &g)
{
    if (!pLeft.isNull())
        UpdateCanvas(g);
}

void frmAlignment::Slider1_ValueChanged()
{
    StaticText1->setText(AlignmentLabel(Slider1->value()));
    Canvas1->repaint();
}

void frmAlignment::Slider2_ValueChanged()
{
    StaticText2->setText(AlignmentLabel(Slider2->value()));
    Canvas1->repaint();
}

bool frmAlignment::StaticText1_MouseDown(int, int)
{
    return true;
}

void frmAlignment::StaticText1_MouseUp(int, int)
{
    Slider1->setValue(0);
}

bool frmAlignment::StaticText2_MouseDown(int, int)
{
    return true;
}

void frmAlignment::StaticText2_MouseUp(int, int)
{
    Slider2->setValue(0);
}

void frmAlignment::PushButton1_Action()
{
    reject();
}

void frmAlignment::PushButton2_Action()
{
    Module1::gInteger = Slider1->value();
    Module1::gInteger2 = Slider2->value();
    accept();
}

bool frmAlignment::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == StaticText1 || watched == StaticText2) {
        const bool horizontal = watched == StaticText1;
        if (event->type() == QEvent::MouseButtonPress) {
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            return horizontal ? StaticText1_MouseDown(at.x(), at.y()) : StaticText2_MouseDown(at.x(), at.y());
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            if (horizontal)
                StaticText1_MouseUp(at.x(), at.y());
            else
                StaticText2_MouseUp(at.x(), at.y());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
