#include "frmDualImages.h"

#include "PreviewCanvas.h"

#include "app/LayoutControls.h"
#include "app/LayoutFont.h"
#include "picture/GlassesCodes.h"
#include "picture/ShippedPictures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

namespace {

/// The content size the window is built with, which is also its smallest.
constexpr int kBuiltWidth = 840;
constexpr int kBuiltHeight = 582;

QLabel *MakeLabel(QWidget *parent, const QString &text, const QRect &place, bool clickable)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    QFont font = LayoutFont(label->font(), 12);
    font.setUnderline(clickable);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, clickable ? QColor(0x00, 0x00, 0xFF) : QColor(0x00, 0x00, 0x00));
    label->setPalette(palette);
    return label;
}

QCheckBox *MakeCheckBox(QWidget *parent, const QString &text, const QRect &place, bool checked)
{
    QCheckBox *box = LayoutControls::MakeCheckBox(parent, text, place, checked);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

QSlider *MakeOffsetSlider(QWidget *parent, Qt::Orientation orientation, const QRect &place)
{
    QSlider *slider = LayoutControls::MakeSlider(parent, orientation, place, -400, 400, 0, 20);
    // The arrow keys belong to the window, which moves the offsets by its own steps.
    slider->setFocusPolicy(Qt::NoFocus);
    return slider;
}

} // namespace

void frmDualImages::CreateControls()
{
    QWidget *content = centralWidget();
    // Controls inside the group box are placed in window coordinates, less the box's own corner.
    const QPoint box(364, 14);

    StaticText1 = MakeLabel(content, QStringLiteral("Left Image"), QRect(20, 16, 320, 20), false);
    Canvas1 = new PreviewCanvas(content);
    Canvas1->setGeometry(20, 41, 320, 240);
    StaticText2 = MakeLabel(content, QStringLiteral("Right Image"), QRect(20, 296, 320, 20), false);
    Canvas2 = new PreviewCanvas(content);
    Canvas2->setGeometry(20, 322, 320, 240);

    GroupBox1 = new QGroupBox(QStringLiteral("Convert Options"), content);
    GroupBox1->setGeometry(QRect(box, QSize(456, 109)));
    GroupBox1->setFont(LayoutFont(GroupBox1->font(), 12));
    CheckBox1 =
        MakeCheckBox(GroupBox1, QStringLiteral("Double Width"), QRect(QPoint(672, 44) - box, QSize(133, 20)), false);
    CheckBox2 = MakeCheckBox(GroupBox1, QStringLiteral("B/W"), QRect(QPoint(381, 84) - box, QSize(50, 20)), false);
    PopupMenu1 = new QComboBox(GroupBox1);
    PopupMenu1->setGeometry(QRect(QPoint(437, 84) - box, QSize(223, 20)));
    PopupMenu1->addItems({QStringLiteral("All Channels"), QStringLiteral("Red Channel"),
                          QStringLiteral("Green Channel"), QStringLiteral("Blue Channel")});
    PopupMenu1->setCurrentIndex(0);
    PopupMenu1->setEnabled(false);
    PopupMenu1->setFocusPolicy(Qt::NoFocus);
    PopupMenu2 = new QComboBox(GroupBox1);
    PopupMenu2->setGeometry(QRect(QPoint(381, 43) - box, QSize(279, 20)));
    PopupMenu2->addItems(GlassesMenuCaptions(GlassesMenu::AllLayouts));
    PopupMenu2->setCurrentIndex(0);
    PopupMenu2->setFocusPolicy(Qt::NoFocus);
    CheckBox4 =
        MakeCheckBox(GroupBox1, QStringLiteral("Double Height"), QRect(QPoint(672, 72) - box, QSize(133, 20)), false);
    // The group box's own font is for its caption; the controls inside keep the system's size.
    for (QWidget *child :
         {static_cast<QWidget *>(CheckBox1), static_cast<QWidget *>(CheckBox2), static_cast<QWidget *>(PopupMenu1),
          static_cast<QWidget *>(PopupMenu2), static_cast<QWidget *>(CheckBox4)})
        child->setFont(QFont());

    StaticText3 = MakeLabel(content, QStringLiteral("Converted Image"), QRect(379, 172, 441, 20), false);
    Canvas3 = new PreviewCanvas(content);
    Canvas3->setGeometry(380, 198, 440, 330);
    PushButton1 = new QPushButton(QStringLiteral("View Full Screen"), content);
    PushButton1->setGeometry(687, 135, 133, 22);
    PushButton1->setEnabled(false);
    PushButton1->setFocusPolicy(Qt::NoFocus);
    CheckBox3 = MakeCheckBox(content, QStringLiteral("Print Scaled to Fit"), QRect(380, 140, 168, 20), true);
    Slider1 = MakeOffsetSlider(content, Qt::Horizontal, QRect(381, 539, 399, 23));
    Slider2 = MakeOffsetSlider(content, Qt::Horizontal, QRect(352, 230, 24, 294));
    Slider2_Open();
    StaticText5 = MakeLabel(content, QStringLiteral("0"), QRect(346, 198, 30, 20), true);
    StaticText4 = MakeLabel(content, QStringLiteral("0"), QRect(789, 536, 31, 20), true);
    Canvas4 = new PreviewCanvas(content);
    Canvas4->setGeometry(795, 169, 25, 25);
    Canvas4->setVisible(false);

    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    Timer1->setSingleShot(true);

    Canvas1->HandTo(this, &frmDualImages::Canvas1_Paint, &frmDualImages::Canvas1_MouseDown,
                    &frmDualImages::Canvas1_MouseUp, &frmDualImages::Canvas1_DropObject);
    Canvas1_Open();
    Canvas2->HandTo(this, &frmDualImages::Canvas2_Paint, &frmDualImages::Canvas2_MouseDown,
                    &frmDualImages::Canvas2_MouseUp, &frmDualImages::Canvas2_DropObject);
    Canvas2_Open();
    Canvas3->HandTo(this, &frmDualImages::Canvas3_Paint, &frmDualImages::Canvas3_MouseDown,
                    &frmDualImages::Canvas3_MouseUp);
    Canvas4->Paint = [](QPainter &g) { g.drawImage(0, 0, pSizeWarning()); };

    connect(CheckBox1, &QCheckBox::toggled, this, &frmDualImages::CheckBox1_Action);
    connect(CheckBox2, &QCheckBox::toggled, this, &frmDualImages::CheckBox2_Action);
    connect(PopupMenu1, &QComboBox::currentIndexChanged, this, &frmDualImages::PopupMenu1_Change);
    connect(PopupMenu2, &QComboBox::currentIndexChanged, this, &frmDualImages::PopupMenu2_Change);
    connect(CheckBox4, &QCheckBox::toggled, this, &frmDualImages::CheckBox4_Action);
    connect(PushButton1, &QPushButton::clicked, this, &frmDualImages::PushButton1_Action);
    connect(Slider1, &QSlider::valueChanged, this, &frmDualImages::Slider1_ValueChanged);
    connect(Slider2, &QSlider::valueChanged, this, &frmDualImages::Slider2_ValueChanged);
    connect(Timer1, &QTimer::timeout, this, &frmDualImages::Timer1_Action);
    StaticText4->installEventFilter(this);
    StaticText5->installEventFilter(this);
    content->installEventFilter(this);
    content->setMinimumSize(kBuiltWidth, kBuiltHeight);
    content->setMaximumSize(32000, 32000);
}

void frmDualImages::ApplyAnchors(const QSize &size)
{
    const int dw = std::max(0, size.width() - kBuiltWidth);
    const int dh = std::max(0, size.height() - kBuiltHeight);
    StaticText3->setGeometry(379, 172, 441 + dw, 20);
    Canvas3->setGeometry(380, 198, 440 + dw, 330 + dh);
    PushButton1->setGeometry(687 + dw, 135, 133, 22);
    Slider1->setGeometry(381, 539 + dh, 399 + dw, 23);
    Slider2->setGeometry(352, 230, 24, 294 + dh);
    StaticText4->setGeometry(789 + dw, 536 + dh, 31, 20);
    Canvas4->setGeometry(795 + dw, 169, 25, 25);
}
