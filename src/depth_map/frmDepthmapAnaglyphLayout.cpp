#include "frmDepthmapAnaglyph.h"

#include "DepthmapCanvas.h"
#include "picture/DepthShift.h"

#include "app/LayoutControls.h"
#include "app/LayoutFont.h"
#include "picture/GlassesCodes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

namespace {

/// The content size the window is built with, which is also its smallest.
constexpr int kBuiltWidth = 783;
constexpr int kBuiltHeight = 663;
/// The group box's corner: controls inside it are placed in window coordinates less this.
constexpr QPoint kBox(362, 14);

QRect InBox(int left, int top, int width, int height)
{
    return QRect(QPoint(left, top) - kBox, QSize(width, height));
}

DepthmapCanvas *MakeCanvas(QWidget *parent, const QRect &place)
{
    auto *canvas = new DepthmapCanvas(parent);
    canvas->setGeometry(place);
    return canvas;
}

} // namespace

using LayoutControls::MakeCheckBox;
using LayoutControls::MakeLabel;
using LayoutControls::MakeSlider;

void frmDepthmapAnaglyph::CreateControls()
{
    QWidget *content = centralWidget();

    StaticText1 = MakeLabel(content, QStringLiteral("Depthmap"), QRect(20, 14, 320, 20), Qt::AlignHCenter, 12);
    Canvas1 = MakeCanvas(content, QRect(20, 43, 320, 240));
    StaticText2 = MakeLabel(content, QStringLiteral("Picture"), QRect(20, 310, 320, 20), Qt::AlignHCenter, 12);
    Canvas2 = MakeCanvas(content, QRect(20, 336, 320, 240));

    GroupBox1 = new QGroupBox(QStringLiteral("Options"), content);
    GroupBox1->setGeometry(QRect(kBox, QSize(400, 237)));
    GroupBox1->setFont(LayoutFont(GroupBox1->font(), 12));
    StaticText4 = MakeLabel(GroupBox1, QStringLiteral("Depth:"), InBox(379, 72, 49, 20), Qt::AlignLeft, 12);
    StaticText5 = MakeLabel(GroupBox1, QStringLiteral("7"), InBox(433, 72, 20, 20), Qt::AlignLeft, 12);
    Slider1 =
        MakeSlider(GroupBox1, Qt::Horizontal, InBox(465, 72, 278, 26), kMinDepthSlider, kMaxDepthSlider, 7, 2, true);
    Separator1 = new QFrame(GroupBox1);
    Separator1->setGeometry(InBox(379, 104, 364, 4));
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);
    CheckBox1 = MakeCheckBox(GroupBox1, QStringLiteral("Scale Depthmap to Picture"), InBox(379, 120, 233, 20), true);
    CheckBox2 = MakeCheckBox(GroupBox1, QStringLiteral("Invert Depthmap"), InBox(616, 119, 127, 20), false);
    Rectangle1 = new QFrame(GroupBox1);
    Rectangle1->setGeometry(InBox(624, 178, 127, 15));
    Rectangle1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Rectangle1->setLineWidth(1);
    Rectangle1->setAutoFillBackground(true);
    StaticText6 =
        MakeLabel(GroupBox1, QStringLiteral("Depthmap Midpoint Color"), InBox(379, 178, 181, 20), Qt::AlignLeft, 0);
    Slider2 = MakeSlider(GroupBox1, Qt::Horizontal, InBox(382, 205, 364, 26), 0, 255, 0, 20, true);
    PopupMenu1 = new QComboBox(GroupBox1);
    PopupMenu1->setGeometry(InBox(379, 40, 235, 20));
    PopupMenu1->addItems(GlassesMenuCaptions(GlassesMenu::ColourPairsOnly));
    PopupMenu1->setCurrentIndex(0);
    CheckBox4 = MakeCheckBox(GroupBox1, QStringLiteral("Blur Depthmap"), InBox(379, 152, 141, 20), false);
    Slider3 = MakeSlider(GroupBox1, Qt::Horizontal, InBox(616, 152, 135, 24), 1, 100, 1, 20, false);
    Slider3->setEnabled(false);
    // The group box's font is for its caption; these controls keep the system's size.
    for (QWidget *child :
         {static_cast<QWidget *>(StaticText6), static_cast<QWidget *>(CheckBox1), static_cast<QWidget *>(CheckBox2),
          static_cast<QWidget *>(PopupMenu1), static_cast<QWidget *>(CheckBox4)})
        child->setFont(QFont());

    StaticText3 = MakeLabel(content, QStringLiteral("Converted Image"), QRect(362, 263, 400, 20), Qt::AlignHCenter, 12);
    Canvas3 = MakeCanvas(content, QRect(363, 288, 400, 300));
    PushButton1 = new QPushButton(QStringLiteral("View Full Screen"), content);
    PushButton1->setGeometry(363, 600, 133, 22);
    PushButton1->setEnabled(false);
    ProgressBar1 = new QProgressBar(content);
    ProgressBar1->setGeometry(362, 634, 401, 20);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    PushButton2 = new QPushButton(QStringLiteral("&Convert"), content);
    PushButton2->setGeometry(680, 600, 80, 22);
    CheckBox3 = MakeCheckBox(content, QStringLiteral("Print Scaled to Fit"), QRect(20, 634, 320, 20), false);
    CheckBox3->setFont(LayoutFont(CheckBox3->font(), 12));
    for (QPushButton *button : {PushButton1, PushButton2}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    QWidget::setTabOrder(Slider1, CheckBox1);
    QWidget::setTabOrder(CheckBox1, CheckBox2);
    QWidget::setTabOrder(CheckBox2, Slider2);
    QWidget::setTabOrder(Slider2, PopupMenu1);
    QWidget::setTabOrder(PopupMenu1, CheckBox4);
    QWidget::setTabOrder(CheckBox4, Slider3);
    QWidget::setTabOrder(Slider3, PushButton1);
    QWidget::setTabOrder(PushButton1, PushButton2);
    QWidget::setTabOrder(PushButton2, CheckBox3);

    Canvas1->HandTo(this, &frmDepthmapAnaglyph::Canvas1_Paint, &frmDepthmapAnaglyph::Canvas1_MouseDown,
                    &frmDepthmapAnaglyph::Canvas1_MouseUp, &frmDepthmapAnaglyph::Canvas1_DropObject);
    Canvas1_Open();
    Canvas2->HandTo(this, &frmDepthmapAnaglyph::Canvas2_Paint, &frmDepthmapAnaglyph::Canvas2_MouseDown,
                    &frmDepthmapAnaglyph::Canvas2_MouseUp, &frmDepthmapAnaglyph::Canvas2_DropObject);
    Canvas2_Open();
    Canvas3->HandTo(this, &frmDepthmapAnaglyph::Canvas3_Paint, &frmDepthmapAnaglyph::Canvas3_MouseDown,
                    &frmDepthmapAnaglyph::Canvas3_MouseUp);

    connect(Slider1, &QSlider::valueChanged, this, &frmDepthmapAnaglyph::Slider1_ValueChanged);
    connect(CheckBox2, &QCheckBox::toggled, this, &frmDepthmapAnaglyph::CheckBox2_Action);
    connect(Slider2, &QSlider::valueChanged, this, &frmDepthmapAnaglyph::Slider2_ValueChanged);
    connect(CheckBox4, &QCheckBox::toggled, this, &frmDepthmapAnaglyph::CheckBox4_Action);
    connect(PushButton1, &QPushButton::clicked, this, &frmDepthmapAnaglyph::PushButton1_Action);
    connect(PushButton2, &QPushButton::clicked, this, &frmDepthmapAnaglyph::PushButton2_Action);
    Slider2_ValueChanged();

    content->installEventFilter(this);
    content->setMinimumSize(kBuiltWidth, kBuiltHeight);
    content->setMaximumSize(32000, 32000);
}

void frmDepthmapAnaglyph::ApplyAnchors(const QSize &size)
{
    const int dw = std::max(0, size.width() - kBuiltWidth);
    const int dh = std::max(0, size.height() - kBuiltHeight);
    StaticText3->setGeometry(362, 263, 400 + dw, 20);
    Canvas3->setGeometry(363, 288, 400 + dw, 300 + dh);
    PushButton1->setGeometry(363, 600 + dh, 133, 22);
    ProgressBar1->setGeometry(362, 634 + dh, 401 + dw, 20);
    PushButton2->setGeometry(680 + dw, 600 + dh, 80, 22);
    CheckBox3->setGeometry(20, 634 + dh, 320, 20);
}
