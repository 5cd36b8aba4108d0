#include "frmDepthmapCreator.h"

#include "CreatorCanvas.h"

#include "app/LayoutControls.h"
#include "app/LayoutFont.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>

namespace {

// The group box's children are laid out in window coordinates; this is its corner.
constexpr QPoint kBox(18, 7);

QRect InBox(int left, int top, int width, int height)
{
    return QRect(QPoint(left, top) - kBox, QSize(width, height));
}

QFrame *MakeSwatch(QWidget *parent, const QRect &place, int grey)
{
    auto *swatch = new QFrame(parent);
    swatch->setGeometry(place);
    swatch->setFrameStyle(QFrame::Box | QFrame::Plain);
    swatch->setLineWidth(1);
    swatch->setAutoFillBackground(true);
    QPalette palette = swatch->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, QColor(grey, grey, grey));
        palette.setColor(group, QPalette::WindowText, QColor(0, 0, 0));
    }
    swatch->setPalette(palette);
    return swatch;
}

/// A tool button: a toggle that takes no focus. Its handler runs after the click has flipped it.
QPushButton *MakeTool(QWidget *parent, const QString &caption, int top, bool down)
{
    auto *button = new QPushButton(caption, parent);
    button->setGeometry(18, top, 185, 22);
    button->setCheckable(true);
    button->setChecked(down);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

using LayoutControls::MakeCheckBox;
using LayoutControls::MakeLabel;
using LayoutControls::MakeSlider;

void frmDepthmapCreator::CreateControls()
{
    setWindowTitle(QStringLiteral("Quendrel - Depthmap Creator"));
    // No close, minimise or maximise button: "Use Depthmap" is the way out.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto *content = new QWidget(this);
    setCentralWidget(content);
    const QSize size(883, 538);
    content->setFixedSize(size);
    setFixedSize(size.width(), size.height() + menuBar()->sizeHint().height());
    content->setFont(LayoutFont(content->font(), 12));

    GroupBox1 = new QGroupBox(QStringLiteral("Background"), content);
    GroupBox1->setGeometry(QRect(kBox, QSize(186, 140)));
    PopupMenu1 = new QComboBox(GroupBox1);
    PopupMenu1->setGeometry(InBox(31, 35, 158, 20));
    PopupMenu1->addItems({QStringLiteral("Solid Color"), QStringLiteral("Other Depthmap")});
    PopupMenu1->setCurrentIndex(0);
    StaticText4 = MakeLabel(GroupBox1, QStringLiteral("Ambient Color:"), InBox(31, 67, 100, 20), Qt::AlignLeft);
    Rectangle2 = MakeSwatch(GroupBox1, InBox(31, 92, 158, 14), 0);
    Slider3 = MakeSlider(GroupBox1, Qt::Horizontal, InBox(31, 113, 158, 25), 0, 255, 0, 10);

    btnPointer = MakeTool(content, QStringLiteral("Pointer"), 157, false);
    btnSquare = MakeTool(content, QStringLiteral("Square Tool"), 191, true);
    btnCircle = MakeTool(content, QStringLiteral("Circle Tool"), 225, false);
    btnTriangle = MakeTool(content, QStringLiteral("Triangle Tool"), 261, false);
    btnText = MakeTool(content, QStringLiteral("Text Tool"), 295, false);

    StaticText1 = MakeLabel(content, QStringLiteral("Tool Size:"), QRect(18, 332, 61, 20), Qt::AlignLeft);
    SliderSize = MakeSlider(content, Qt::Horizontal, QRect(99, 333, 104, 23), 10, 480, 100, 20);
    StaticText2 = MakeLabel(content, QStringLiteral("Tool Color:"), QRect(18, 364, 69, 20), Qt::AlignLeft);
    Rectangle1 = MakeSwatch(content, QRect(99, 368, 104, 14), 127);
    SliderToolColor = MakeSlider(content, Qt::Horizontal, QRect(18, 388, 185, 25), 0, 255, 127, 10);

    PushButton1 = new QPushButton(QStringLiteral("Use Depthmap"), content);
    PushButton1->setGeometry(737, 506, 118, 20);
    PushButton1->setFont(font());
    PushButton1->setAutoDefault(false);
    StaticText3 =
        MakeLabel(content, QStringLiteral("White Objects Appear Closer"), QRect(18, 473, 185, 20), Qt::AlignHCenter);

    Canvas1 = new CreatorCanvas(content);
    Canvas1->setGeometry(223, 14, 640, 480);

    CheckBox1 = MakeCheckBox(content, QStringLiteral("Overlay Image"), QRect(18, 433, 185, 20), false);
    CheckBox2 = MakeCheckBox(content, QStringLiteral("Pad Depthmap"), QRect(223, 506, 185, 20), true);
    Separator1 = new QFrame(content);
    Separator1->setGeometry(18, 417, 185, 4);
    Separator1->setFrameStyle(QFrame::HLine | QFrame::Sunken);

    connect(PopupMenu1, &QComboBox::currentIndexChanged, this, [this] { PopupMenu1_Change(); });
    connect(Slider3, &QSlider::valueChanged, this, [this] { Slider3_ValueChanged(); });
    connect(btnPointer, &QPushButton::clicked, this, [this] { btnPointer_Action(); });
    connect(btnSquare, &QPushButton::clicked, this, [this] { btnSquare_Action(); });
    connect(btnCircle, &QPushButton::clicked, this, [this] { btnCircle_Action(); });
    connect(btnTriangle, &QPushButton::clicked, this, [this] { btnTriangle_Action(); });
    connect(btnText, &QPushButton::clicked, this, [this] { btnText_Action(); });
    connect(SliderSize, &QSlider::valueChanged, this, [this] { SliderSize_ValueChanged(); });
    connect(SliderToolColor, &QSlider::valueChanged, this, [this] { SliderToolColor_ValueChanged(); });
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1_Action(); });
    connect(CheckBox2, &QCheckBox::toggled, this, [this] { CheckBox2_Action(); });
    Canvas1->Paint = [this](QPainter &g) { Canvas1_Paint(g); };
    Canvas1->MouseMove = [this](int x, int y) { Canvas1_MouseMove(x, y); };
    Canvas1->MouseDown = [this](int x, int y) { Canvas1_MouseDown(x, y); };
}
