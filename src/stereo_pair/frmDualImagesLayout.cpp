/*
 * Creates the window's controls at fixed coordinates, connects them to their handlers and
 * stretches or shifts the right-hand part as the window grows. CreateControls builds everything
 * first and connects afterwards, so the starting values set during building trigger no conversion.
 * Later, each resize of the content area comes through eventFilter to ApplyAnchors, which works
 * from the built positions and not from the current ones, so repeated resizing adds up no error.
 * Those positions stand both in the creating methods and in ApplyAnchors, and the two must be
 * changed together.
 */
#include "frmDualImages.h"

#include "PreviewCanvas.h"
#include "app_ui/ReportingErrors.h"

#include "app_ui/LayoutControls.h"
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
// The constructor passes the same two numbers to SetContentSize; if they differed, ApplyAnchors
// would measure growth from a size the window never opened with.
constexpr int kBuiltHeight = 582;

using LayoutControls::InsideBox;
using LayoutControls::MakeCheckBox;
using LayoutControls::MakeGroupBox;
using LayoutControls::MakeLabel;
using LayoutControls::MakeSlider;

/// The window's captions fill their background and draw in black; the two offset values draw in blue,
/// underlined, since a click on one asks for the offset as a number.
QLabel *SetCaptionLook(QLabel *label, bool clickable)
{
    label->setAutoFillBackground(true);
    // The font is copied, changed and set back, so the size MakeLabel gave it survives; the
    // palette below is treated the same way.
    QFont font = label->font();
    font.setUnderline(clickable);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, clickable ? QColor(0x00, 0x00, 0xFF) : QColor(0x00, 0x00, 0x00));
    label->setPalette(palette);
    return label;
}

PreviewCanvas *MakeCanvas(QWidget *parent, const QRect &place)
{
    // The parent widget owns the canvas and deletes it, so the window's pointers to its controls
    // are never deleted by hand.
    auto *canvas = new PreviewCanvas(parent);
    canvas->setGeometry(place);
    return canvas;
}

QComboBox *MakeMenu(QWidget *parent, const QRect &place, const QStringList &items)
{
    auto *menu = new QComboBox(parent);
    menu->setGeometry(place);
    menu->addItems(items);
    menu->setCurrentIndex(0);
    return menu;
}

} // namespace

void frmDualImages::CreateControls()
{
    CreatePictureControls();
    CreateConvertOptions();
    CreateConvertedControls();

    // The arrow keys belong to the window, which moves the offsets by its own steps: no control may take
    // the focus from it.
    for (QWidget *control : std::initializer_list<QWidget *>{doubleWidthBox, blackAndWhiteBox, channelMenu, glassesMenu,
                                                             doubleHeightBox, fullScreenButton, scaledToFitBox,
                                                             horizontalOffsetSlider, verticalOffsetSlider})
        control->setFocusPolicy(Qt::NoFocus);

    // Convert starts this timer after bringing two pictures to one size. It fires once, and
    // starting it again within the 100 ms begins the wait anew, so quick successive loads end in
    // one conversion.
    pendingConvertTimer = new QTimer(this);
    pendingConvertTimer->setInterval(100);
    pendingConvertTimer->setSingleShot(true);

    // Needs every control and the timer to exist, since it connects them through their pointers.
    ConnectControls();
    QWidget *content = centralWidget();
    // Installed only now because ApplyAnchors uses the controls without checking them; a resize
    // arriving before they exist would reach null pointers.
    content->installEventFilter(this);
    // Below this size ApplyAnchors no longer moves anything, and controls at the right and bottom
    // would be cut off.
    content->setMinimumSize(kBuiltWidth, kBuiltHeight);
    content->setMaximumSize(32000, 32000);
}

void frmDualImages::CreatePictureControls()
{
    QWidget *content = centralWidget();
    leftCaption = SetCaptionLook(
        MakeLabel(content, QStringLiteral("Left Image"), QRect(20, 16, 320, 20), Qt::AlignCenter, 12), false);
    leftPictureCanvas = MakeCanvas(content, QRect(20, 41, 320, 240));
    rightCaption = SetCaptionLook(
        MakeLabel(content, QStringLiteral("Right Image"), QRect(20, 296, 320, 20), Qt::AlignCenter, 12), false);
    rightPictureCanvas = MakeCanvas(content, QRect(20, 322, 320, 240));
    // Only the two source previews take dropped files; the converted one is connected without a
    // drop handler.
    leftPictureCanvas->AcceptFileDrops();
    rightPictureCanvas->AcceptFileDrops();
}

void frmDualImages::CreateConvertOptions()
{
    QGroupBox *box = MakeGroupBox(centralWidget(), QStringLiteral("Convert Options"), QRect(364, 14, 456, 109), 12);
    convertOptionsBox = box;
    // The rectangles in this box are written in the content area's coordinates: 672 lies beyond
    // the box's own width of 456. InsideBox brings them into the box's coordinates.
    doubleWidthBox = MakeCheckBox(box, QStringLiteral("Double Width"), InsideBox(box, QRect(672, 44, 133, 20)), false);
    blackAndWhiteBox = MakeCheckBox(box, QStringLiteral("B/W"), InsideBox(box, QRect(381, 84, 50, 20)), false);
    // Convert passes the chosen index on as the channel, so the order of these entries carries
    // meaning and a new one in the middle would shift those after it.
    channelMenu = MakeMenu(box, InsideBox(box, QRect(437, 84, 223, 20)),
                           {QStringLiteral("All Channels"), QStringLiteral("Red Channel"),
                            QStringLiteral("Green Channel"), QStringLiteral("Blue Channel")});
    // Matches the unticked "B/W" box; OnBlackAndWhiteToggled keeps the two in step from here on.
    channelMenu->setEnabled(false);
    // Here too the index is what Convert hands to the converter, so the captions must keep the
    // order it expects.
    glassesMenu = MakeMenu(box, InsideBox(box, QRect(381, 43, 279, 20)), GlassesMenuCaptions(GlassesMenu::AllLayouts));
    doubleHeightBox =
        MakeCheckBox(box, QStringLiteral("Double Height"), InsideBox(box, QRect(672, 72, 133, 20)), false);
    // The group box's own font is for its caption; the controls inside keep the system's size.
    for (QWidget *child :
         std::initializer_list<QWidget *>{doubleWidthBox, blackAndWhiteBox, channelMenu, glassesMenu, doubleHeightBox})
        child->setFont(QFont());
}

void frmDualImages::CreateConvertedControls()
{
    QWidget *content = centralWidget();
    convertedCaption = SetCaptionLook(
        MakeLabel(content, QStringLiteral("Converted Image"), QRect(379, 172, 441, 20), Qt::AlignCenter, 12), false);
    convertedPictureCanvas = MakeCanvas(content, QRect(380, 198, 440, 330));
    fullScreenButton = new QPushButton(QStringLiteral("View Full Screen"), content);
    fullScreenButton->setGeometry(687, 135, 133, 22);
    // There is nothing to show yet; Convert enables the button.
    fullScreenButton->setEnabled(false);
    // Read only when printing, so it is not connected to any handler and ticking it does not
    // convert.
    scaledToFitBox = MakeCheckBox(content, QStringLiteral("Print Scaled to Fit"), QRect(380, 140, 168, 20), true);
    // The range of -400 to 400 holds until SetSliderScales fits both sliders to a left picture.
    horizontalOffsetSlider = MakeSlider(content, Qt::Horizontal, QRect(381, 539, 399, 23), -400, 400, 0, 20);
    verticalOffsetSlider = MakeSlider(content, Qt::Vertical, QRect(352, 230, 24, 294), -400, 400, 0, 20);
    // The text matches the slider's starting value of 0, since no change signal has written it
    // yet.
    verticalOffsetLabel =
        SetCaptionLook(MakeLabel(content, QStringLiteral("0"), QRect(346, 198, 30, 20), Qt::AlignCenter, 12), true);
    horizontalOffsetLabel =
        SetCaptionLook(MakeLabel(content, QStringLiteral("0"), QRect(789, 536, 31, 20), Qt::AlignCenter, 12), true);
    // The canvas spans 795 to 820 and so lies on the right end of the caption, which also ends at
    // 820. Being created later, it is stacked above the caption and stays visible.
    sizeWarningCanvas = MakeCanvas(content, QRect(795, 169, 25, 25));
    // Convert shows it when the sizes of the pair differ and hides it again when they match.
    sizeWarningCanvas->setVisible(false);
}

void frmDualImages::ConnectControls()
{
    leftPictureCanvas->HandTo(this, &frmDualImages::OnLeftCanvasPaint, &frmDualImages::OnLeftCanvasMouseDown,
                              &frmDualImages::OnLeftCanvasMouseUp, &frmDualImages::OnLeftCanvasDrop);
    rightPictureCanvas->HandTo(this, &frmDualImages::OnRightCanvasPaint, &frmDualImages::OnRightCanvasMouseDown,
                               &frmDualImages::OnRightCanvasMouseUp, &frmDualImages::OnRightCanvasDrop);
    convertedPictureCanvas->HandTo(this, &frmDualImages::OnConvertedCanvasPaint,
                                   &frmDualImages::OnConvertedCanvasMouseDown,
                                   &frmDualImages::OnConvertedCanvasMouseUp);
    // Drawn unscaled from the top left corner, and nothing is connected for clicks on it.
    sizeWarningCanvas->Paint = [](QPainter &g) { g.drawImage(0, 0, pSizeWarning()); };

    connect(doubleWidthBox, &QCheckBox::toggled, this, Reporting(this, &frmDualImages::OnConvertOptionChanged));
    connect(blackAndWhiteBox, &QCheckBox::toggled, this, Reporting(this, &frmDualImages::OnBlackAndWhiteToggled));
    connect(channelMenu, &QComboBox::currentIndexChanged, this,
            Reporting(this, &frmDualImages::OnConvertOptionChanged));
    connect(glassesMenu, &QComboBox::currentIndexChanged, this,
            Reporting(this, &frmDualImages::OnConvertOptionChanged));
    connect(doubleHeightBox, &QCheckBox::toggled, this, Reporting(this, &frmDualImages::OnConvertOptionChanged));
    connect(fullScreenButton, &QPushButton::clicked, this, Reporting(this, &frmDualImages::OnFullScreenClicked));
    // valueChanged also fires when code moves the slider, which is how arrow keys, typed offsets
    // and the return to 0 reach the same handler as dragging.
    connect(horizontalOffsetSlider, &QSlider::valueChanged, this,
            Reporting(this, &frmDualImages::OnHorizontalOffsetChanged));
    connect(verticalOffsetSlider, &QSlider::valueChanged, this,
            Reporting(this, &frmDualImages::OnVerticalOffsetChanged));
    connect(pendingConvertTimer, &QTimer::timeout, this, Reporting(this, &frmDualImages::OnPendingConvertTimer));
    // A QLabel has no signal for a plain click, so eventFilter watches both labels for the press
    // and the release.
    horizontalOffsetLabel->installEventFilter(this);
    verticalOffsetLabel->installEventFilter(this);
}

void frmDualImages::ApplyAnchors(const QSize &size)
{
    // The growth is held at 0 for a size below the built one, which keeps the built layout. A
    // content area of 1000 by 700 gives dw = 160 and dh = 118.
    const int dw = std::max(0, size.width() - kBuiltWidth);
    const int dh = std::max(0, size.height() - kBuiltHeight);
    convertedCaption->setGeometry(379, 172, 441 + dw, 20);
    // The preview takes all the growth: with 160 and 118 it becomes 600 by 448, and its right edge
    // at 980 keeps the 20 pixels to the border it was built with.
    convertedPictureCanvas->setGeometry(380, 198, 440 + dw, 330 + dh);
    // Moves without growing, from 687 to 847 in the same example, so it stays in line with the
    // preview's right edge.
    fullScreenButton->setGeometry(687 + dw, 135, 133, 22);
    // Shifts down by dh and widens by dw, to stay under the preview at its full width; the
    // vertical slider beside it only lengthens.
    horizontalOffsetSlider->setGeometry(381, 539 + dh, 399 + dw, 23);
    verticalOffsetSlider->setGeometry(352, 230, 24, 294 + dh);
    horizontalOffsetLabel->setGeometry(789 + dw, 536 + dh, 31, 20);
    // Follows the right end of the caption, which has grown by the same dw.
    sizeWarningCanvas->setGeometry(795 + dw, 169, 25, 25);
}
