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

    selectionToolsBox = MakeGroupBox(content, QStringLiteral("Selection Tools"), QRect(20, 20, 140, 309), 11);
    rectangleToolButton = MakeToolButton(selectionToolsBox, QStringLiteral("Rectangular"), RectPict(),
                                         Inside(selectionToolsBox, 35, 80, 110, 28));
    lassoToolButton = MakeToolButton(selectionToolsBox, QStringLiteral("Lasso"), LassoPict(),
                                     Inside(selectionToolsBox, 35, 114, 110, 28));
    lineLassoToolButton = MakeToolButton(selectionToolsBox, QStringLiteral("Line Lasso"), LineToolPict(),
                                         Inside(selectionToolsBox, 35, 148, 110, 28));
    // Exactly one tool is down: a press on the one already down leaves it down.
    auto *tools = new QButtonGroup(this);
    tools->setExclusive(true);
    for (QToolButton *tool : {rectangleToolButton, lassoToolButton, lineLassoToolButton})
        tools->addButton(tool);
    rectangleToolButton->setChecked(true);
    connect(rectangleToolButton, &QToolButton::clicked, this, [this] { OnRectangleToolClicked(); });
    connect(lassoToolButton, &QToolButton::clicked, this, [this] { OnLassoToolClicked(); });
    connect(lineLassoToolButton, &QToolButton::clicked, this, [this] { OnLineLassoToolClicked(); });
    selectAllButton =
        MakeButton(selectionToolsBox, QStringLiteral("Select All"), Inside(selectionToolsBox, 35, 210, 110, 24), 11);
    invertSelectionButton = MakeButton(selectionToolsBox, QStringLiteral("Invert Selection"),
                                       Inside(selectionToolsBox, 35, 181, 110, 24), 11);
    clearSelectionButton = MakeButton(selectionToolsBox, QStringLiteral("Clear Selection"),
                                      Inside(selectionToolsBox, 35, 238, 110, 24), 11);
    clearSelectionButton->setEnabled(false);
    connect(selectAllButton, &QPushButton::clicked, this, [this] { OnSelectAllClicked(); });
    connect(invertSelectionButton, &QPushButton::clicked, this, [this] { OnInvertSelectionClicked(); });
    connect(clearSelectionButton, &QPushButton::clicked, this, [this] { OnClearSelectionClicked(); });
    zoomMenu = new QComboBox(selectionToolsBox);
    zoomMenu->setGeometry(Inside(selectionToolsBox, 35, 46, 110, 22));
    zoomMenu->addItems({QStringLiteral("100%"), QStringLiteral("75%"), QStringLiteral("50%"), QStringLiteral("33%"),
                        QStringLiteral("25%")});
    zoomMenu->setCurrentIndex(0);
    connect(zoomMenu, &QComboBox::currentIndexChanged, this, [this] { OnZoomChanged(); });
    featherBox = new QCheckBox(QStringLiteral("Feather"), selectionToolsBox);
    featherBox->setGeometry(Inside(selectionToolsBox, 35, 269, 100, 20));
    connect(featherBox, &QCheckBox::toggled, this, [this] { OnFeatherToggled(); });
    featherSlider = new QSlider(Qt::Horizontal, selectionToolsBox);
    featherSlider->setGeometry(Inside(selectionToolsBox, 35, 294, 111, 22));
    featherSlider->setRange(1, 100);
    featherSlider->setValue(1);
    featherSlider->setSingleStep(1);
    featherSlider->setPageStep(5);
    featherSlider->setTracking(false);
    featherSlider->setEnabled(false);
    selectionToolsBox->setEnabled(false);

    optionsBox = MakeGroupBox(content, QStringLiteral("Options"), QRect(20, 354, 140, 141), 12);
    depthLabel =
        MakeLabel(optionsBox, QStringLiteral("Depth:"), Inside(optionsBox, 35, 423, 44, 20), Qt::AlignLeft, 12);
    depthValueLabel =
        MakeLabel(optionsBox, QStringLiteral("1"), Inside(optionsBox, 81, 423, 27, 20), Qt::AlignHCenter, 12);
    depthSlider = new QSlider(Qt::Horizontal, optionsBox);
    depthSlider->setGeometry(Inside(optionsBox, 34, 447, 110, 23));
    depthSlider->setRange(-10, 10);
    depthSlider->setValue(1);
    depthSlider->setSingleStep(1);
    depthSlider->setPageStep(2);
    depthSlider->setTracking(true);
    connect(depthSlider, &QSlider::valueChanged, this, [this] { OnDepthChanged(); });
    glassesMenu = new QComboBox(optionsBox);
    glassesMenu->setGeometry(Inside(optionsBox, 34, 384, 110, 20));
    glassesMenu->setFont(LayoutFont(glassesMenu->font(), 12));
    glassesMenu->addItems(GlassesMenuCaptions(GlassesMenu::SingleImage));
    glassesMenu->setCurrentIndex(0);
    connect(glassesMenu, &QComboBox::currentIndexChanged, this, [this] { OnGlassesChanged(); });
    greySwatch = new QFrame(optionsBox);
    greySwatch->setGeometry(Inside(optionsBox, 35, 473, 109, 12));
    greySwatch->setFrameShape(QFrame::Box);
    greySwatch->setLineWidth(1);
    greySwatch->setAutoFillBackground(true);
    greySwatch->setStyleSheet(QStringLiteral("background-color: #FFFFFF; border: 1px solid #000000;"));
    greySwatch->hide();

    convertButton = MakeButton(content, QStringLiteral("&Convert"), QRect(44, 539, 80, 22), 0);
    connect(convertButton, &QPushButton::clicked, this, [this] { OnConvertClicked(); });
    fullScreenButton = MakeButton(content, QStringLiteral("View Full Screen"), QRect(20, 626, 140, 22), 0);
    fullScreenButton->setEnabled(false);
    connect(fullScreenButton, &QPushButton::clicked, this, [this] { OnFullScreenClicked(); });
    progressBar = new QProgressBar(content);
    progressBar->setGeometry(20, 660, 140, 20);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);

    pictureCanvas = new PictureCanvas(content);
    pictureCanvas->setGeometry(172, 6, 640, 674);
    pictureCanvas->Paint = [this](QPainter &g, const QRect &area) { OnCanvasPaint(g, area); };
    pictureCanvas->MouseDown = [this](int x, int y) { return OnCanvasMouseDown(x, y); };
    pictureCanvas->MouseDrag = [this](int x, int y) { OnCanvasMouseDrag(x, y); };
    pictureCanvas->MouseMove = [this](int x, int y) { OnCanvasMouseMove(x, y); };
    pictureCanvas->DropObject = [this](const QString &file) { OnCanvasDrop(file); };
    if (const std::optional<QCursor> cursor = Crosshair1())
        pictureCanvas->setCursor(*cursor);

    horizontalScrollBar = MakeScrollBar(content, Qt::Horizontal, QRect(172, 684, 644, 16));
    connect(horizontalScrollBar, &QScrollBar::valueChanged, this, [this] { OnHorizontalScroll(); });
    verticalScrollBar = MakeScrollBar(content, Qt::Vertical, QRect(816, 6, 16, 674));
    connect(verticalScrollBar, &QScrollBar::valueChanged, this, [this] { OnVerticalScroll(); });

    printScaledBox = new QCheckBox(QStringLiteral("Print Scaled to Fit"), content);
    printScaledBox->setGeometry(20, 507, 128, 20);
    printScaledBox->setFont(LayoutFont(printScaledBox->font(), 12));

    selectionButtonsTimer = new QTimer(this);
    selectionButtonsTimer->setInterval(10);
    connect(selectionButtonsTimer, &QTimer::timeout, this, [this] { OnSelectionButtonsTimer(); });
    selectionButtonsTimer->start();

    // "Color Select" lies wholly left of the content area and is never enabled.
    colorSelectButton = new QToolButton(content);
    colorSelectButton->setText(QStringLiteral("Color Select"));
    colorSelectButton->setCheckable(true);
    colorSelectButton->setFont(LayoutFont(colorSelectButton->font(), 12));
    colorSelectButton->setGeometry(-149, 14, 110, 22);
    colorSelectButton->setEnabled(false);
    connect(colorSelectButton, &QToolButton::clicked, this, [this] { OnColorSelectClicked(); });

    menuEnablingTimer = new QTimer(this);
    menuEnablingTimer->setInterval(10);
    menuEnablingTimer->setSingleShot(true);
    connect(menuEnablingTimer, &QTimer::timeout, this, [this] { OnMenuEnablingTimer(); });
    menuEnablingTimer->start();

    endSelectionHint = MakeLabel(content, QStringLiteral("Press Enter to end selection."), QRect(0, 576, 169, 32),
                                 Qt::AlignHCenter, 0);
    endSelectionHint->setWordWrap(true);
    endSelectionHint->hide();

    setTabOrder(selectAllButton, invertSelectionButton);
    setTabOrder(invertSelectionButton, clearSelectionButton);
    setTabOrder(clearSelectionButton, zoomMenu);
    setTabOrder(zoomMenu, featherBox);
    setTabOrder(featherBox, featherSlider);
    setTabOrder(featherSlider, depthSlider);
    setTabOrder(depthSlider, glassesMenu);
    setTabOrder(glassesMenu, convertButton);
    setTabOrder(convertButton, fullScreenButton);
    setTabOrder(fullScreenButton, horizontalScrollBar);
    setTabOrder(horizontalScrollBar, verticalScrollBar);
    setTabOrder(verticalScrollBar, printScaledBox);

    content->installEventFilter(this);
}

void frmSingleImage::ApplyAnchors(QSize content)
{
    const int right = content.width() - kBuiltWidth;
    const int bottom = content.height() - kBuiltHeight;
    fullScreenButton->move(20, 626 + bottom);
    progressBar->move(20, 660 + bottom);
    horizontalScrollBar->setGeometry(172, 684 + bottom, 644 + right, 16);
    verticalScrollBar->setGeometry(816 + right, 6, 16, 674 + bottom);
}
