/*
 * Builds the controls of the single image window, places them and connects them to the window's
 * handlers. CreateControls runs the builders one after another and then links the tab order, which
 * needs the pointers they have stored. Positions are fixed numbers for a content area of 832 by
 * 700. ApplyAnchors later works out from the same numbers where the controls tied to the right and
 * bottom edges go, so a position changed in a builder has to be changed there too.
 */
#include "PictureCanvas.h"
#include "app_ui/ReportingErrors.h"
#include "frmSingleImage.h"

#include "app/LayoutFont.h"
#include "app_ui/LayoutControls.h"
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

#include <iterator>

namespace {

/// The content size the window is built with; the controls tied to the right and bottom edges keep
/// their distance to them from this size.
constexpr int kBuiltWidth = 832;
constexpr int kBuiltHeight = 700;

/// A tool button that stays down once pressed; only another tool (or code) puts it up.
QToolButton *MakeToolButton(QGroupBox *box, const QString &caption, const Picture &icon, const QRect &place)
{
    auto *button = new QToolButton(box);
    // A tool without an icon still works: it then shows its caption alone.
    if (!icon.isNull())
        button->setIcon(QIcon(QPixmap::fromImage(icon)));
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setCheckable(true);
    // A click on a tool leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(LayoutFont(button->font(), 11));
    button->setGeometry(place);
    return button;
}

// Makes a push button owned by its parent. A point size of 0 keeps the font the button already
// has, as for "Convert" and "View Full Screen".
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
    // PicturePoint adds the bar's value to a canvas position, so at 0 canvas and picture points
    // are the same.
    bar->setValue(0);
    bar->setSingleStep(1);
    bar->setPageStep(10);
    // With tracking on, valueChanged comes while the thumb is still being dragged, so OnScrolled
    // follows the drag and not just its end.
    bar->setTracking(true);
    return bar;
}

} // namespace

using LayoutControls::InsideBox;
using LayoutControls::MakeCheckBox;
using LayoutControls::MakeGroupBox;
using LayoutControls::MakeLabel;
using LayoutControls::MakeSlider;

// The builders come first because everything after them uses what they made: the timers' handlers
// touch the selection buttons, and the tab order copies the control pointers.
void frmSingleImage::CreateControls()
{
    QWidget *content = centralWidget();
    CreateSelectionToolsBox(content);
    CreateOptionsBox(content);
    CreateCommandColumn(content);
    CreatePictureArea(content);
    StartTimers();

    QWidget *const tabOrder[] = {selectAllButton, invertSelectionButton, clearSelectionButton, zoomMenu,
                                 featherBox,      featherSlider,         depthSlider,          glassesMenu,
                                 convertButton,   fullScreenButton,      horizontalScrollBar,  verticalScrollBar,
                                 printScaledBox};
    // Each call puts the second control right after the first, so the pairs have to be linked from
    // front to back. The 13 controls give 12 links.
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // The window gets the content widget's events before the widget itself does.
    content->installEventFilter(this);
}

// The rectangles passed to InsideBox are in content coordinates, like the box's own. The zoom menu
// at y 46, for example, is measured from the top of the content area and not from the top of the
// box at y 20.
void frmSingleImage::CreateSelectionToolsBox(QWidget *content)
{
    QGroupBox *box = MakeGroupBox(content, QStringLiteral("Selection Tools"), QRect(20, 20, 140, 309), 11);
    selectionToolsBox = box;
    rectangleToolButton =
        MakeToolButton(box, QStringLiteral("Rectangular"), RectPict(), InsideBox(box, {35, 80, 110, 28}));
    lassoToolButton = MakeToolButton(box, QStringLiteral("Lasso"), LassoPict(), InsideBox(box, {35, 114, 110, 28}));
    lineLassoToolButton =
        MakeToolButton(box, QStringLiteral("Line Lasso"), LineToolPict(), InsideBox(box, {35, 148, 110, 28}));
    // Exactly one tool is down: a press on the one already down leaves it down.
    auto *tools = new QButtonGroup(this);
    tools->setExclusive(true);
    for (QToolButton *tool : {rectangleToolButton, lassoToolButton, lineLassoToolButton})
        tools->addButton(tool);
    rectangleToolButton->setChecked(true);
    // The tools listen to clicked, not toggled. It also comes when the tool already down is
    // pressed again, which is how a second press on "Line Lasso" closes off an open polygon, and
    // it does not come from setChecked, so code can raise or lower a tool without running its
    // handler.
    connect(rectangleToolButton, &QToolButton::clicked, this, Reporting([this] { OnRectangleToolClicked(); }));
    connect(lassoToolButton, &QToolButton::clicked, this, Reporting([this] { OnLassoToolClicked(); }));
    connect(lineLassoToolButton, &QToolButton::clicked, this, Reporting([this] { OnLineLassoToolClicked(); }));

    selectAllButton = MakeButton(box, QStringLiteral("Select All"), InsideBox(box, {35, 210, 110, 24}), 11);
    invertSelectionButton = MakeButton(box, QStringLiteral("Invert Selection"), InsideBox(box, {35, 181, 110, 24}), 11);
    clearSelectionButton = MakeButton(box, QStringLiteral("Clear Selection"), InsideBox(box, {35, 238, 110, 24}), 11);
    // From here on OnSelectionButtonsTimer keeps this button and "Invert Selection" in step with
    // the number of selections.
    clearSelectionButton->setEnabled(false);
    connect(selectAllButton, &QPushButton::clicked, this, Reporting([this] { OnSelectAllClicked(); }));
    connect(invertSelectionButton, &QPushButton::clicked, this, Reporting([this] { OnInvertSelectionClicked(); }));
    connect(clearSelectionButton, &QPushButton::clicked, this, Reporting([this] { OnClearSelectionClicked(); }));

    zoomMenu = new QComboBox(box);
    zoomMenu->setGeometry(InsideBox(box, {35, 46, 110, 22}));
    // The row number, not the text, stands for the zoom: mOpenPicture goes back to row 0 for 100%,
    // and the crop passes the row on to be scaled. Rows must not be reordered or inserted without
    // changing the code that reads the row.
    zoomMenu->addItems({QStringLiteral("100%"), QStringLiteral("75%"), QStringLiteral("50%"), QStringLiteral("33%"),
                        QStringLiteral("25%")});
    zoomMenu->setCurrentIndex(0);
    // Connected after the rows are filled and the first one is chosen, so that building the menu
    // does not run OnZoomChanged while later controls do not exist yet.
    connect(zoomMenu, &QComboBox::currentIndexChanged, this, Reporting([this] { OnZoomChanged(); }));

    featherBox = MakeCheckBox(box, QStringLiteral("Feather"), InsideBox(box, {35, 269, 100, 20}), false);
    connect(featherBox, &QCheckBox::toggled, this, Reporting([this] { OnFeatherToggled(); }));
    featherSlider = MakeSlider(box, Qt::Horizontal, InsideBox(box, {35, 294, 111, 22}), 1, 100, 1, 5, false);
    featherSlider->setEnabled(false);
    // Out of reach until there is a picture to select in.
    box->setEnabled(false);
}

void frmSingleImage::CreateOptionsBox(QWidget *content)
{
    QGroupBox *box = MakeGroupBox(content, QStringLiteral("Options"), QRect(20, 354, 140, 141), 12);
    optionsBox = box;
    depthLabel = MakeLabel(box, QStringLiteral("Depth:"), InsideBox(box, {35, 423, 44, 20}), Qt::AlignLeft, 12);
    depthValueLabel = MakeLabel(box, QStringLiteral("1"), InsideBox(box, {81, 423, 27, 20}), Qt::AlignHCenter, 12);
    depthSlider = MakeSlider(box, Qt::Horizontal, InsideBox(box, {34, 447, 110, 23}), -10, 10, 1, 2);
    connect(depthSlider, &QSlider::valueChanged, this, Reporting([this] { OnDepthChanged(); }));

    glassesMenu = new QComboBox(box);
    glassesMenu->setGeometry(InsideBox(box, {34, 384, 110, 20}));
    glassesMenu->setFont(LayoutFont(glassesMenu->font(), 12));
    glassesMenu->addItems(GlassesMenuCaptions(GlassesMenu::SingleImage));
    glassesMenu->setCurrentIndex(0);
    // As with the zoom menu, the connection comes after the first row is set, so OnGlassesChanged
    // runs for later changes only.
    connect(glassesMenu, &QComboBox::currentIndexChanged, this, Reporting([this] { OnGlassesChanged(); }));

    greySwatch = new QFrame(box);
    greySwatch->setGeometry(InsideBox(box, {35, 473, 109, 12}));
    greySwatch->setFrameShape(QFrame::Box);
    greySwatch->setLineWidth(1);
    greySwatch->setAutoFillBackground(true);
    greySwatch->setStyleSheet(QStringLiteral("background-color: #FFFFFF; border: 1px solid #000000;"));
    // A child widget appears together with its parent unless it is hidden explicitly.
    greySwatch->hide();
}

void frmSingleImage::CreateCommandColumn(QWidget *content)
{
    printScaledBox = MakeCheckBox(content, QStringLiteral("Print Scaled to Fit"), QRect(20, 507, 128, 20), false);
    printScaledBox->setFont(LayoutFont(printScaledBox->font(), 12));

    convertButton = MakeButton(content, QStringLiteral("&Convert"), QRect(44, 539, 80, 22), 0);
    connect(convertButton, &QPushButton::clicked, this, Reporting([this] { OnConvertClicked(); }));

    endSelectionHint = MakeLabel(content, QStringLiteral("Press Enter to end selection."), QRect(0, 576, 169, 32),
                                 Qt::AlignHCenter, 0);
    endSelectionHint->setWordWrap(true);
    // Stays hidden until the first click of a line polygon in OnCanvasMouseDown; FinalizeLineTool
    // and the other tools' handlers hide it again.
    endSelectionHint->hide();

    fullScreenButton = MakeButton(content, QStringLiteral("View Full Screen"), QRect(20, 626, 140, 22), 0);
    // There is nothing to view yet; mOpenPicture enables the button once a picture is in.
    fullScreenButton->setEnabled(false);
    connect(fullScreenButton, &QPushButton::clicked, this, Reporting([this] { OnFullScreenClicked(); }));

    progressBar = new QProgressBar(content);
    progressBar->setGeometry(20, 660, 140, 20);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);

    // "Color Select" lies wholly left of the content area and is never enabled.
    colorSelectButton = new QToolButton(content);
    colorSelectButton->setText(QStringLiteral("Color Select"));
    colorSelectButton->setCheckable(true);
    colorSelectButton->setFont(LayoutFont(colorSelectButton->font(), 12));
    colorSelectButton->setGeometry(-149, 14, 110, 22);
    // The button spans x -149 to -39. It has to exist all the same: OnCanvasMouseDown reads its
    // checked state and the tool handlers clear it.
    colorSelectButton->setEnabled(false);
    connect(colorSelectButton, &QToolButton::clicked, this, Reporting([this] { OnColorSelectClicked(); }));
}

// The canvas reports through callbacks instead of signals. They hold a plain pointer to the
// window, which works because the canvas is a child of the window's content and goes away with it.
void frmSingleImage::CreatePictureArea(QWidget *content)
{
    pictureCanvas = new PictureCanvas(content);
    pictureCanvas->setGeometry(172, 6, 640, 674);
    pictureCanvas->Paint = [this](QPainter &g, const QRect &area) { OnCanvasPaint(g, area); };
    // The one callback here that passes an answer back: true when the press was handled by the
    // tools, false when it led to opening a picture instead.
    pictureCanvas->MouseDown = [this](int x, int y) { return OnCanvasMouseDown(x, y); };
    pictureCanvas->MouseDrag = [this](int x, int y) { OnCanvasMouseDrag(x, y); };
    pictureCanvas->MouseMove = [this](int x, int y) { OnCanvasMouseMove(x, y); };
    pictureCanvas->DropObject = [this](const QString &file) { OnCanvasDrop(file); };
    // Without a crosshair cursor the canvas keeps the one it has.
    if (const std::optional<QCursor> cursor = Crosshair1())
        pictureCanvas->setCursor(*cursor);

    horizontalScrollBar = MakeScrollBar(content, Qt::Horizontal, QRect(172, 684, 644, 16));
    verticalScrollBar = MakeScrollBar(content, Qt::Vertical, QRect(816, 6, 16, 674));
    for (QScrollBar *bar : {horizontalScrollBar, verticalScrollBar})
        connect(bar, &QScrollBar::valueChanged, this, Reporting([this] { OnScrolled(); }));
}

// Starts a repeating timer for the selection buttons and a one-time timer for the menus. Neither
// handler runs from within this call: both wait for the event loop.
void frmSingleImage::StartTimers()
{
    selectionButtonsTimer = new QTimer(this);
    selectionButtonsTimer->setInterval(10);
    connect(selectionButtonsTimer, &QTimer::timeout, this, Reporting([this] { OnSelectionButtonsTimer(); }));
    selectionButtonsTimer->start();

    menuEnablingTimer = new QTimer(this);
    menuEnablingTimer->setInterval(10);
    // Fires once, about 10 ms after the start. Later menu updates come from the handlers that call
    // Event_EnableMenuItems and from the menu bar as it opens.
    menuEnablingTimer->setSingleShot(true);
    connect(menuEnablingTimer, &QTimer::timeout, this, Reporting([this] { OnMenuEnablingTimer(); }));
    menuEnablingTimer->start();
}

// Works from the difference to the built size, so repeated calls do not add up. A content area of
// 1000 by 800 gives right 168 and bottom 100: the full screen button goes to y 726, the horizontal
// bar to y 784 with width 812, and the vertical bar to x 984 with height 774. A smaller area gives
// negative differences and moves things the other way.
void frmSingleImage::ApplyAnchors(QSize content)
{
    const int right = content.width() - kBuiltWidth;
    const int bottom = content.height() - kBuiltHeight;
    fullScreenButton->move(20, 626 + bottom);
    progressBar->move(20, 660 + bottom);
    horizontalScrollBar->setGeometry(172, 684 + bottom, 644 + right, 16);
    verticalScrollBar->setGeometry(816 + right, 6, 16, 674 + bottom);
}
