/*
 * Builds the fixed layout of the depth-map creator window: background settings and tool buttons
 * down the left side, the drawing canvas to the right. CreateControls is the entry point; it sizes
 * the window, runs the three builders and wires the handlers last. The builders store each control
 * in a member of the window, and the wiring reads those members, so it cannot run before them.
 * Positions are plain pixel numbers with no layout manager, so moving one control means checking
 * its neighbours by hand.
 */
#include "frmDepthmapCreator.h"

#include "CreatorCanvas.h"
#include "GreySwatch.h"
#include "app_ui/ReportingErrors.h"

#include "app/LayoutFont.h"
#include "app_ui/LayoutControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>

namespace {

/// A tool button: a toggle that takes no focus. Its handler runs after the click has flipped it.
QPushButton *MakeTool(QWidget *parent, const QString &caption, int top, bool down)
{
    auto *button = new QPushButton(caption, parent);
    button->setGeometry(18, top, 185, 22);
    // Being checkable does not make the tools exclusive: a click flips this button alone, and
    // releasing the others is left to the click handlers.
    button->setCheckable(true);
    button->setChecked(down);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

using LayoutControls::InsideBox;
using LayoutControls::MakeCheckBox;
using LayoutControls::MakeLabel;
using LayoutControls::MakeSlider;

// Needs the menu bar to be filled beforehand, because the window's fixed height includes the bar's
// size hint, read once here.
void frmDepthmapCreator::CreateControls()
{
    setWindowTitle(QStringLiteral("Quendrel - Depthmap Creator"));
    // No close, minimise or maximise button: "Use Depthmap" is the way out.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto *content = new QWidget(this);
    setCentralWidget(content);
    const QSize size(883, 538);
    // The content keeps 883 x 538 whatever the menu bar's height is; only the outer window grows
    // by it.
    content->setFixedSize(size);
    setFixedSize(size.width(), size.height() + menuBar()->sizeHint().height());
    // Set before the controls exist, so that children made without a font of their own inherit
    // this one.
    content->setFont(LayoutFont(content->font(), 12));

    // Made in this order, which is also the order of the focus.
    CreateBackgroundBox(content);
    CreateToolControls(content);
    CreateDrawingControls(content);
    // Last, because connecting needs existing widgets, and because the starting values set above
    // would otherwise already run handlers on a half-built window.
    ConnectControls();
}

void frmDepthmapCreator::CreateBackgroundBox(QWidget *content)
{
    backgroundBox = LayoutControls::MakeGroupBox(content, QStringLiteral("Background"), QRect(18, 7, 186, 140));
    backgroundMenu = new QComboBox(backgroundBox);
    backgroundMenu->setGeometry(InsideBox(backgroundBox, QRect(31, 35, 158, 20)));
    // Filling an empty combo box already selects its first entry and emits currentIndexChanged;
    // nothing is connected yet, so no handler sees it.
    backgroundMenu->addItems({QStringLiteral("Solid Color"), QStringLiteral("Other Depthmap")});
    backgroundMenu->setCurrentIndex(0);
    ambientCaption = MakeLabel(backgroundBox, QStringLiteral("Ambient Color:"),
                               InsideBox(backgroundBox, QRect(31, 67, 100, 20)), Qt::AlignLeft);
    // The swatch and the slider below are both given 0. No handler has run to bring them into
    // line, so a new starting value has to be changed in both.
    ambientSwatch = MakeGreySwatch(backgroundBox, InsideBox(backgroundBox, QRect(31, 92, 158, 14)), 0);
    ambientSlider =
        MakeSlider(backgroundBox, Qt::Horizontal, InsideBox(backgroundBox, QRect(31, 113, 158, 25)), 0, 255, 0, 10);
}

void frmDepthmapCreator::CreateToolControls(QWidget *content)
{
    pointerButton = MakeTool(content, QStringLiteral("Pointer"), 157, false);
    // The square tool is the one that starts pressed; the other four start released.
    squareButton = MakeTool(content, QStringLiteral("Square Tool"), 191, true);
    circleButton = MakeTool(content, QStringLiteral("Circle Tool"), 225, false);
    triangleButton = MakeTool(content, QStringLiteral("Triangle Tool"), 261, false);
    textButton = MakeTool(content, QStringLiteral("Text Tool"), 295, false);

    toolSizeCaption = MakeLabel(content, QStringLiteral("Tool Size:"), QRect(18, 332, 61, 20), Qt::AlignLeft);
    toolSizeSlider = MakeSlider(content, Qt::Horizontal, QRect(99, 333, 104, 23), 10, 480, 100, 20);
    toolColorCaption = MakeLabel(content, QStringLiteral("Tool Color:"), QRect(18, 364, 69, 20), Qt::AlignLeft);
    // The same 127 goes to the swatch and to its slider, for the same reason as the ambient pair.
    toolSwatch = MakeGreySwatch(content, QRect(99, 368, 104, 14), 127);
    toolColorSlider = MakeSlider(content, Qt::Horizontal, QRect(18, 388, 185, 25), 0, 255, 127, 10);
}

void frmDepthmapCreator::CreateDrawingControls(QWidget *content)
{
    useDepthmapButton = new QPushButton(QStringLiteral("Use Depthmap"), content);
    useDepthmapButton->setGeometry(737, 506, 118, 20);
    useDepthmapButton->setFont(font());
    useDepthmapButton->setAutoDefault(false);
    closerHint =
        MakeLabel(content, QStringLiteral("White Objects Appear Closer"), QRect(18, 473, 185, 20), Qt::AlignHCenter);

    drawingCanvas = new CreatorCanvas(content);
    // The canvas ends at 14 + 480 = 494, which leaves the row at 506 with the pad box and the "Use
    // Depthmap" button clear below it.
    drawingCanvas->setGeometry(223, 14, 640, 480);

    overlayBox = MakeCheckBox(content, QStringLiteral("Overlay Image"), QRect(18, 433, 185, 20), false);
    padBox = MakeCheckBox(content, QStringLiteral("Pad Depthmap"), QRect(223, 506, 185, 20), true);
    toolsSeparator = new QFrame(content);
    toolsSeparator->setGeometry(18, 417, 185, 4);
    toolsSeparator->setFrameStyle(QFrame::HLine | QFrame::Sunken);
}

// Every signal handler goes through Reporting and has this window as its context, so the
// connections end with the window.
void frmDepthmapCreator::ConnectControls()
{
    connect(backgroundMenu, &QComboBox::currentIndexChanged, this, Reporting([this] { OnBackgroundChanged(); }));
    connect(ambientSlider, &QSlider::valueChanged, this, Reporting([this] { OnAmbientChanged(); }));
    // The tools use clicked, which setChecked does not emit, so code can press or release a tool
    // without running its handler. The two check boxes use toggled, which code does trigger.
    connect(pointerButton, &QPushButton::clicked, this, Reporting([this] { OnPointerClicked(); }));
    connect(squareButton, &QPushButton::clicked, this, Reporting([this] { OnSquareClicked(); }));
    connect(circleButton, &QPushButton::clicked, this, Reporting([this] { OnCircleClicked(); }));
    connect(triangleButton, &QPushButton::clicked, this, Reporting([this] { OnTriangleClicked(); }));
    connect(textButton, &QPushButton::clicked, this, Reporting([this] { OnTextClicked(); }));
    connect(toolSizeSlider, &QSlider::valueChanged, this, Reporting([this] { OnToolSizeChanged(); }));
    connect(toolColorSlider, &QSlider::valueChanged, this, Reporting([this] { OnToolColorChanged(); }));
    connect(useDepthmapButton, &QPushButton::clicked, this, Reporting([this] { OnUseDepthmapClicked(); }));
    connect(overlayBox, &QCheckBox::toggled, this, Reporting([this] { OnOverlayToggled(); }));
    connect(padBox, &QCheckBox::toggled, this, Reporting([this] { OnPadToggled(); }));
    // These are callbacks assigned to the canvas, not signals, and they go without Reporting. They
    // hold a bare pointer to this window, which owns the canvas through the content widget.
    drawingCanvas->Paint = [this](QPainter &g) { OnDrawingCanvasPaint(g); };
    drawingCanvas->MouseMove = [this](int x, int y) { OnDrawingCanvasMouseMove(x, y); };
    drawingCanvas->MouseDown = [this](int x, int y) { OnDrawingCanvasMouseDown(x, y); };
}
