#include "frmHolmesCard.h"

#include "CardCanvas.h"

#include "app/LayoutFont.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

/// The content size the window is built with, which is also its smallest.
constexpr int kBuiltWidth = 784;
constexpr int kBuiltHeight = 596;

QLabel *MakeLabel(QWidget *parent, const QString &text, const QRect &place)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(LayoutFont(label->font(), 12));
    return label;
}

QCheckBox *MakeCheckBox(QWidget *parent, const QRect &place)
{
    auto *box = new QCheckBox(parent);
    box->setGeometry(place);
    box->setChecked(false);
    box->setFont(LayoutFont(box->font(), 12));
    return box;
}

QPushButton *MakeButton(QWidget *parent, const QString &caption, const QRect &place)
{
    auto *button = new QPushButton(caption, parent);
    button->setGeometry(place);
    button->setEnabled(false);
    button->setAutoDefault(false);
    return button;
}

} // namespace

void frmHolmesCard::CreateControls()
{
    QWidget *content = centralWidget();
    // Controls inside the group box are placed in window coordinates, less the box's own corner.
    const QPoint box(362, 14);

    StaticText1 = MakeLabel(content, QStringLiteral("Left Image"), QRect(20, 14, 320, 20));
    Canvas1 = new CardCanvas(content);
    Canvas1->setGeometry(20, 40, 320, 240);
    StaticText2 = MakeLabel(content, QStringLiteral("Right Image"), QRect(20, 310, 320, 20));
    Canvas2 = new CardCanvas(content);
    Canvas2->setGeometry(20, 336, 320, 240);
    StaticText3 = MakeLabel(content, QStringLiteral("Converted Image"), QRect(361, 157, 400, 20));
    Canvas3 = new CardCanvas(content);
    Canvas3->setGeometry(362, 183, 400, 300);
    PushButton1 = MakeButton(content, QStringLiteral("View Full Screen"), QRect(628, 495, 133, 22));

    GroupBox1 = new QGroupBox(QStringLiteral("Options"), content);
    GroupBox1->setGeometry(QRect(box, QSize(400, 123)));
    GroupBox1->setFont(LayoutFont(GroupBox1->font(), 12));
    PushButton3 = MakeButton(GroupBox1, QStringLiteral("Offset"), QRect(QPoint(406, 102) - box, QSize(109, 22)));
    CheckBox3 = MakeCheckBox(GroupBox1, QRect(QPoint(382, 104) - box, QSize(16, 20)));
    CheckBox4 = MakeCheckBox(GroupBox1, QRect(QPoint(382, 74) - box, QSize(16, 20)));
    PushButton4 = MakeButton(GroupBox1, QStringLiteral("Alignment"), QRect(QPoint(406, 72) - box, QSize(109, 22)));
    PushButton5 = MakeButton(GroupBox1, QStringLiteral("Layout"), QRect(QPoint(527, 40) - box, QSize(109, 22)));
    PopupMenu1 = new QComboBox(GroupBox1);
    PopupMenu1->setGeometry(QRect(QPoint(378, 42) - box, QSize(137, 20)));
    PopupMenu1->addItems({QStringLiteral("Default Layout"), QStringLiteral("Custom Layout")});
    PopupMenu1->setCurrentIndex(0);
    // The group box's own font is for its caption; buttons and the popup keep the system's size.
    for (QWidget *child : {static_cast<QWidget *>(PushButton3), static_cast<QWidget *>(PushButton4),
                           static_cast<QWidget *>(PushButton5), static_cast<QWidget *>(PopupMenu1)})
        child->setFont(QFont());
    CheckBox3->setFont(LayoutFont(QFont(), 12));
    CheckBox4->setFont(LayoutFont(QFont(), 12));

    setTabOrder(PushButton1, PushButton3);
    setTabOrder(PushButton3, CheckBox3);
    setTabOrder(CheckBox3, CheckBox4);
    setTabOrder(CheckBox4, PushButton4);
    setTabOrder(PushButton4, PushButton5);
    setTabOrder(PushButton5, PopupMenu1);

    Canvas1->HandTo(this, &frmHolmesCard::Canvas1_Paint, &frmHolmesCard::Canvas1_MouseDown,
                    &frmHolmesCard::Canvas1_MouseUp, &frmHolmesCard::Canvas1_DropObject);
    Canvas1_Open();
    Canvas2->HandTo(this, &frmHolmesCard::Canvas2_Paint, &frmHolmesCard::Canvas2_MouseDown,
                    &frmHolmesCard::Canvas2_MouseUp, &frmHolmesCard::Canvas2_DropObject);
    Canvas2_Open();
    Canvas3->HandTo(this, &frmHolmesCard::Canvas3_Paint, &frmHolmesCard::Canvas3_MouseDown,
                    &frmHolmesCard::Canvas3_MouseUp);

    connect(PushButton1, &QPushButton::clicked, this, &frmHolmesCard::PushButton1_Action);
    connect(PushButton3, &QPushButton::clicked, this, &frmHolmesCard::PushButton3_Action);
    connect(CheckBox3, &QCheckBox::toggled, this, &frmHolmesCard::CheckBox3_Action);
    connect(CheckBox4, &QCheckBox::toggled, this, &frmHolmesCard::CheckBox4_Action);
    connect(PushButton4, &QPushButton::clicked, this, &frmHolmesCard::PushButton4_Action);
    connect(PushButton5, &QPushButton::clicked, this, &frmHolmesCard::PushButton5_Action);
    connect(PopupMenu1, &QComboBox::currentIndexChanged, this, &frmHolmesCard::PopupMenu1_Change);
    content->installEventFilter(this);
    content->setMinimumSize(kBuiltWidth, kBuiltHeight);
    content->setMaximumSize(32000, 32000);
}

void frmHolmesCard::ApplyAnchors(const QSize &size)
{
    const int dw = std::max(0, size.width() - kBuiltWidth);
    const int dh = std::max(0, size.height() - kBuiltHeight);
    StaticText3->setGeometry(361, 157, 400 + dw, 20);
    Canvas3->setGeometry(362, 183, 400 + dw, 300 + dh);
    PushButton1->setGeometry(628 + dw, 495 + dh, 133, 22);
}
