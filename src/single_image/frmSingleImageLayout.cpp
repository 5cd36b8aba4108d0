#include "PictureCanvas.h"
#include "frmSingleImage.h"

#include "app/LayoutControls.h"
#include "app/LayoutFont.h"
#include "picture/GlassesCodes.h"
#include "picture/ShippedPictures.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

namespace {

/// The content size the window is built with; the controls tied to the right and bottom edges keep
/// their distance to them from this size.
constexpr int kBuiltWidth = 832;
constexpr int kBuiltHeight = 700;

/// Controls inside a group box are given in window coordinates, less the box's corner.
QRect Inside(const QGroupBox *box, int left, int top, int width, int height)
{
    return {left - box->x(), top - box->y(), width, height};
}

QGroupBox *MakeGroupBox(QWidget *parent, const QString &title, const QRect &place, int points)
{
    auto *box = new QGroupBox(title, parent);
    box->setGeometry(place);
    box->setFont(LayoutFont(box->font(), points));
    return box;
}

/// A tool button that stays down once pressed; only another tool (or code) puts it up.
QToolButton *MakeToolButton(QGroupBox *box, const QString &caption, const Picture &icon, const QRect &place)
{
    auto *button = new QToolButton(box);
    if (!icon.isNull())
        button->setIcon(QIcon(QPixmap::fromImage(icon)));
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(LayoutFont(button->font(), 11));
    button->setGeometry(place);
    return button;
}

QPushButton *MakeButton(QWidget *parent, const QString &caption, const QRect &place, int points)
{
    auto *button = new QPushButton(caption, parent);
    button->setGeometry(place);
    if (points > 0)
        button->setFont(LayoutFont(button->font(), points));
    return button;
}

QScrollBar *MakeScrollBar(QWidget *parent, Qt::Orientation orientation, const QRect &place)
{
    auto *bar = new QScrollBar(orientation, parent);
    bar->setGeometry(place);
    bar->setRange(0, 1);
    bar->setValue(0);
    bar->setSingleStep(1);
    bar->setPageStep(10);
    bar->setTracking(true);
    return bar;
}

} // namespace

using LayoutControls::MakeLabel;

void frmSingleImage::CreateControls()
{
    QWidget *content = centralWidget();

    GroupBox1 = MakeGroupBox(content, QStringLiteral("Selection Tools"), QRect(20, 20, 140, 309), 11);
    BevelButton2 =
        MakeToolButton(GroupBox1, QStringLiteral("Rectangular"), RectPict(), Inside(GroupBox1, 35, 80, 110, 28));
    BevelButton3 = MakeToolButton(GroupBox1, QStringLiteral("Lasso"), LassoPict(), Inside(GroupBox1, 35, 114, 110, 28));
    BevelButton4 =
        MakeToolButton(GroupBox1, QStringLiteral("Line Lasso"), LineToolPict(), Inside(GroupBox1, 35, 148, 110, 28));
    // Exactly one tool is down: a press on the one already down leaves it down.
    auto *tools = new QButtonGroup(this);
    tools->setExclusive(true);
    for (QToolButton *tool : {BevelButton2, BevelButton3, BevelButton4})
        tools->addButton(tool);
    BevelButton2->setChecked(true);
    connect(BevelButton2, &QToolButton::clicked, this, [this] { BevelButton2_Action(); });
    connect(BevelButton3, &QToolButton::clicked, this, [this] { BevelButton3_Action(); });
    connect(BevelButton4, &QToolButton::clicked, this, [this] { BevelButton4_Action(); });
    PushButton1 = MakeButton(GroupBox1, QStringLiteral("Select All"), Inside(GroupBox1, 35, 210, 110, 24), 11);
    btnInvertSelection =
        MakeButton(GroupBox1, QStringLiteral("Invert Selection"), Inside(GroupBox1, 35, 181, 110, 24), 11);
    btnClearSelection =
        MakeButton(GroupBox1, QStringLiteral("Clear Selection"), Inside(GroupBox1, 35, 238, 110, 24), 11);
    btnClearSelection->setEnabled(false);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(btnInvertSelection, &QPushButton::clicked, this, [this] { btnInvertSelection_Action(); });
    connect(btnClearSelection, &QPushButton::clicked, this, [this] { btnClearSelection_Action(); });
    pmSize = new QComboBox(GroupBox1);
    pmSize->setGeometry(Inside(GroupBox1, 35, 46, 110, 22));
    pmSize->addItems({QStringLiteral("100%"), QStringLiteral("75%"), QStringLiteral("50%"), QStringLiteral("33%"),
                      QStringLiteral("25%")});
    pmSize->setCurrentIndex(0);
    connect(pmSize, &QComboBox::currentIndexChanged, this, [this] { pmSize_Change(); });
    cbFeather = new QCheckBox(QStringLiteral("Feather"), GroupBox1);
    cbFeather->setGeometry(Inside(GroupBox1, 35, 269, 100, 20));
    connect(cbFeather, &QCheckBox::toggled, this, [this] { cbFeather_Action(); });
    sldFeather = new QSlider(Qt::Horizontal, GroupBox1);
    sldFeather->setGeometry(Inside(GroupBox1, 35, 294, 111, 22));
    sldFeather->setRange(1, 100);
    sldFeather->setValue(1);
    sldFeather->setSingleStep(1);
    sldFeather->setPageStep(5);
    sldFeather->setTracking(false);
    sldFeather->setEnabled(false);
    GroupBox1->setEnabled(false);

    GroupBox2 = MakeGroupBox(content, QStringLiteral("Options"), QRect(20, 354, 140, 141), 12);
    StaticText1 = MakeLabel(GroupBox2, QStringLiteral("Depth:"), Inside(GroupBox2, 35, 423, 44, 20), Qt::AlignLeft, 12);
    StaticText2 = MakeLabel(GroupBox2, QStringLiteral("1"), Inside(GroupBox2, 81, 423, 27, 20), Qt::AlignHCenter, 12);
    Slider1 = new QSlider(Qt::Horizontal, GroupBox2);
    Slider1->setGeometry(Inside(GroupBox2, 34, 447, 110, 23));
    Slider1->setRange(-10, 10);
    Slider1->setValue(1);
    Slider1->setSingleStep(1);
    Slider1->setPageStep(2);
    Slider1->setTracking(true);
    connect(Slider1, &QSlider::valueChanged, this, [this] { Slider1_ValueChanged(); });
    PopupMenu1 = new QComboBox(GroupBox2);
    PopupMenu1->setGeometry(Inside(GroupBox2, 34, 384, 110, 20));
    PopupMenu1->setFont(LayoutFont(PopupMenu1->font(), 12));
    PopupMenu1->addItems(GlassesMenuCaptions(GlassesMenu::SingleImage));
    PopupMenu1->setCurrentIndex(0);
    connect(PopupMenu1, &QComboBox::currentIndexChanged, this, [this] { PopupMenu1_Change(); });
    Rectangle1 = new QFrame(GroupBox2);
    Rectangle1->setGeometry(Inside(GroupBox2, 35, 473, 109, 12));
    Rectangle1->setFrameShape(QFrame::Box);
    Rectangle1->setLineWidth(1);
    Rectangle1->setAutoFillBackground(true);
    Rectangle1->setStyleSheet(QStringLiteral("background-color: #FFFFFF; border: 1px solid #000000;"));
    Rectangle1->hide();

    PushButton2 = MakeButton(content, QStringLiteral("&Convert"), QRect(44, 539, 80, 22), 0);
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    PushButton3 = MakeButton(content, QStringLiteral("View Full Screen"), QRect(20, 626, 140, 22), 0);
    PushButton3->setEnabled(false);
    connect(PushButton3, &QPushButton::clicked, this, [this] { PushButton3_Action(); });
    pBar = new QProgressBar(content);
    pBar->setGeometry(20, 660, 140, 20);
    pBar->setRange(0, 100);
    pBar->setValue(0);
    pBar->setTextVisible(false);

    Canvas1 = new PictureCanvas(content);
    Canvas1->setGeometry(172, 6, 640, 674);
    Canvas1->Paint = [this](QPainter &g, const QRect &area) { Canvas1_Paint(g, area); };
    Canvas1->MouseDown = [this](int x, int y) { return Canvas1_MouseDown(x, y); };
    Canvas1->MouseDrag = [this](int x, int y) { Canvas1_MouseDrag(x, y); };
    Canvas1->MouseMove = [this](int x, int y) { Canvas1_MouseMove(x, y); };
    Canvas1->DropObject = [this](const QString &file) { Canvas1_DropObject(file); };
    if (const std::optional<QCursor> cursor = Crosshair1())
        Canvas1->setCursor(*cursor);

    ScrollBar1 = MakeScrollBar(content, Qt::Horizontal, QRect(172, 684, 644, 16));
    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this] { ScrollBar1_ValueChanged(); });
    ScrollBar2 = MakeScrollBar(content, Qt::Vertical, QRect(816, 6, 16, 674));
    connect(ScrollBar2, &QScrollBar::valueChanged, this, [this] { ScrollBar2_ValueChanged(); });

    CheckBox1 = new QCheckBox(QStringLiteral("Print Scaled to Fit"), content);
    CheckBox1->setGeometry(20, 507, 128, 20);
    CheckBox1->setFont(LayoutFont(CheckBox1->font(), 12));

    Timer1 = new QTimer(this);
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Action(); });
    Timer1->start();

    // "Color Select" lies wholly left of the content area and is never enabled.
    BevelButton1 = new QToolButton(content);
    BevelButton1->setText(QStringLiteral("Color Select"));
    BevelButton1->setCheckable(true);
    BevelButton1->setFont(LayoutFont(BevelButton1->font(), 12));
    BevelButton1->setGeometry(-149, 14, 110, 22);
    BevelButton1->setEnabled(false);
    connect(BevelButton1, &QToolButton::clicked, this, [this] { BevelButton1_Action(); });

    Timer2 = new QTimer(this);
    Timer2->setInterval(10);
    Timer2->setSingleShot(true);
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2_Action(); });
    Timer2->start();

    lblEndSelection = MakeLabel(content, QStringLiteral("Press Enter to end selection."), QRect(0, 576, 169, 32),
                                Qt::AlignHCenter, 0);
    lblEndSelection->setWordWrap(true);
    lblEndSelection->hide();

    setTabOrder(PushButton1, btnInvertSelection);
    setTabOrder(btnInvertSelection, btnClearSelection);
    setTabOrder(btnClearSelection, pmSize);
    setTabOrder(pmSize, cbFeather);
    setTabOrder(cbFeather, sldFeather);
    setTabOrder(sldFeather, Slider1);
    setTabOrder(Slider1, PopupMenu1);
    setTabOrder(PopupMenu1, PushButton2);
    setTabOrder(PushButton2, PushButton3);
    setTabOrder(PushButton3, ScrollBar1);
    setTabOrder(ScrollBar1, ScrollBar2);
    setTabOrder(ScrollBar2, CheckBox1);

    content->installEventFilter(this);
}

void frmSingleImage::ApplyAnchors(QSize content)
{
    const int right = content.width() - kBuiltWidth;
    const int bottom = content.height() - kBuiltHeight;
    PushButton3->move(20, 626 + bottom);
    pBar->move(20, 660 + bottom);
    ScrollBar1->setGeometry(172, 684 + bottom, 644 + right, 16);
    ScrollBar2->setGeometry(816 + right, 6, 16, 674 + bottom);
}
