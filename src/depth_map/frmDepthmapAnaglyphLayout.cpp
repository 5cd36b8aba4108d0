/*
 * Builds the window's controls at fixed positions, wires them to their handlers and moves some of
 * them when the window grows. CreateControls runs the three building steps first, because the tab
 * order and the connections need every control to exist. ApplyAnchors later recomputes the result
 * area from the same built positions, while the input canvases and the options box stay where they
 * were put. Numbers that appear in both places therefore have to agree.
 */
#include "frmDepthmapAnaglyph.h"

#include "DepthmapCanvas.h"
#include "GreySwatch.h"
#include "app_ui/ReportingErrors.h"

#include "app/LayoutFont.h"
#include "app_ui/LayoutControls.h"
#include "picture/DepthShift.h"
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

DepthmapCanvas *MakeCanvas(QWidget *parent, const QRect &place)
{
    auto *canvas = new DepthmapCanvas(parent);
    canvas->setGeometry(place);
    return canvas;
}

} // namespace

using LayoutControls::InsideBox;
using LayoutControls::MakeCheckBox;
using LayoutControls::MakeLabel;
using LayoutControls::MakeSlider;

void frmDepthmapAnaglyph::CreateControls()
{
    QWidget *content = centralWidget();
    CreateInputAreas(content);
    CreateOptionsBox(content);
    CreateResultArea(content);

    // Each call places its second control right after its first, so the calls form a chain and
    // have to run in this order.
    QWidget::setTabOrder(depthSlider, scaleToPictureBox);
    QWidget::setTabOrder(scaleToPictureBox, invertBox);
    QWidget::setTabOrder(invertBox, midpointSlider);
    QWidget::setTabOrder(midpointSlider, glassesMenu);
    QWidget::setTabOrder(glassesMenu, blurBox);
    QWidget::setTabOrder(blurBox, blurRadiusSlider);
    QWidget::setTabOrder(blurRadiusSlider, fullScreenButton);
    QWidget::setTabOrder(fullScreenButton, convertButton);
    QWidget::setTabOrder(convertButton, printScaledBox);

    // Connecting comes last, so the values set while building reach no handler that would use a
    // control not yet created.
    ConnectControls();

    content->installEventFilter(this);
    // With the built size as the minimum, ApplyAnchors normally has only growth to spread.
    content->setMinimumSize(kBuiltWidth, kBuiltHeight);
    content->setMaximumSize(32000, 32000);
}

void frmDepthmapAnaglyph::CreateInputAreas(QWidget *content)
{
    depthmapCaption = MakeLabel(content, QStringLiteral("Depthmap"), QRect(20, 14, 320, 20), Qt::AlignHCenter, 12);
    depthmapCanvas = MakeCanvas(content, QRect(20, 43, 320, 240));
    pictureCaption = MakeLabel(content, QStringLiteral("Picture"), QRect(20, 310, 320, 20), Qt::AlignHCenter, 12);
    pictureCanvas = MakeCanvas(content, QRect(20, 336, 320, 240));
}

void frmDepthmapAnaglyph::CreateOptionsBox(QWidget *content)
{
    optionsBox = LayoutControls::MakeGroupBox(content, QStringLiteral("Options"), QRect(362, 14, 400, 237), 12);
    // The rectangles below are written in the content's coordinates, like the box's own, while a
    // child's geometry is relative to its parent. The depth caption at (379, 72), for example,
    // lies 17 to the right of and 58 below the box's corner at (362, 14).
    const auto inBox = [this](int left, int top, int width, int height) {
        return InsideBox(optionsBox, QRect(left, top, width, height));
    };
    depthCaption = MakeLabel(optionsBox, QStringLiteral("Depth:"), inBox(379, 72, 49, 20), Qt::AlignLeft, 12);
    // The text has to match the slider's starting 7: OnDepthChanged is not called at start-up, so
    // the label is first rewritten when the slider moves.
    depthValueLabel = MakeLabel(optionsBox, QStringLiteral("7"), inBox(433, 72, 20, 20), Qt::AlignLeft, 12);
    depthSlider =
        MakeSlider(optionsBox, Qt::Horizontal, inBox(465, 72, 278, 26), kMinDepthSlider, kMaxDepthSlider, 7, 2, true);
    optionsSeparator = new QFrame(optionsBox);
    optionsSeparator->setGeometry(inBox(379, 104, 364, 4));
    optionsSeparator->setFrameShape(QFrame::HLine);
    optionsSeparator->setFrameShadow(QFrame::Sunken);
    scaleToPictureBox =
        MakeCheckBox(optionsBox, QStringLiteral("Scale Depthmap to Picture"), inBox(379, 120, 233, 20), true);
    invertBox = MakeCheckBox(optionsBox, QStringLiteral("Invert Depthmap"), inBox(616, 119, 127, 20), false);
    midpointSwatch = MakeGreySwatch(optionsBox, inBox(624, 178, 127, 15), 0);
    midpointCaption =
        MakeLabel(optionsBox, QStringLiteral("Depthmap Midpoint Color"), inBox(379, 178, 181, 20), Qt::AlignLeft, 0);
    midpointSlider = MakeSlider(optionsBox, Qt::Horizontal, inBox(382, 205, 364, 26), 0, 255, 0, 20, true);
    glassesMenu = new QComboBox(optionsBox);
    glassesMenu->setGeometry(inBox(379, 40, 235, 20));
    // CurrentOptions passes the chosen row number on unchanged as the glasses option, so the order
    // of these captions matters to the conversion and not only to the display.
    glassesMenu->addItems(GlassesMenuCaptions(GlassesMenu::ColourPairsOnly));
    glassesMenu->setCurrentIndex(0);
    blurBox = MakeCheckBox(optionsBox, QStringLiteral("Blur Depthmap"), inBox(379, 152, 141, 20), false);
    blurRadiusSlider = MakeSlider(optionsBox, Qt::Horizontal, inBox(616, 152, 135, 24), 1, 100, 1, 20, false);
    // Matches the unticked blur box; OnBlurToggled runs only when the box changes, so the starting
    // state is set here.
    blurRadiusSlider->setEnabled(false);
    // The group box's font is for its caption; these controls keep the system's size.
    for (QWidget *child :
         {static_cast<QWidget *>(midpointCaption), static_cast<QWidget *>(scaleToPictureBox),
          static_cast<QWidget *>(invertBox), static_cast<QWidget *>(glassesMenu), static_cast<QWidget *>(blurBox)})
        child->setFont(QFont());
}

void frmDepthmapAnaglyph::CreateResultArea(QWidget *content)
{
    resultCaption =
        MakeLabel(content, QStringLiteral("Converted Image"), QRect(362, 263, 400, 20), Qt::AlignHCenter, 12);
    resultCanvas = MakeCanvas(content, QRect(363, 288, 400, 300));
    fullScreenButton = new QPushButton(QStringLiteral("View Full Screen"), content);
    fullScreenButton->setGeometry(363, 600, 133, 22);
    // Stays disabled until Convert first succeeds, which also keeps clicks on the result canvas
    // without effect.
    fullScreenButton->setEnabled(false);
    convertProgress = new QProgressBar(content);
    convertProgress->setGeometry(362, 634, 401, 20);
    convertProgress->setRange(0, 100);
    convertProgress->setValue(0);
    convertProgress->setTextVisible(false);
    convertButton = new QPushButton(QStringLiteral("&Convert"), content);
    convertButton->setGeometry(680, 600, 80, 22);
    printScaledBox = MakeCheckBox(content, QStringLiteral("Print Scaled to Fit"), QRect(20, 634, 320, 20), false);
    printScaledBox->setFont(LayoutFont(printScaledBox->font(), 12));
    for (QPushButton *button : {fullScreenButton, convertButton}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

void frmDepthmapAnaglyph::ConnectControls()
{
    using W = frmDepthmapAnaglyph;
    // Both input canvases get a drop handler and accept files, so a picture can be loaded by
    // dropping it as well as from the canvas menu.
    depthmapCanvas->HandTo(this, &W::OnDepthmapCanvasPaint, &W::OnDepthmapCanvasMouseDown, &W::OnDepthmapCanvasMouseUp,
                           &W::OnDepthmapCanvasDrop);
    depthmapCanvas->AcceptFileDrops();
    pictureCanvas->HandTo(this, &W::OnPictureCanvasPaint, &W::OnPictureCanvasMouseDown, &W::OnPictureCanvasMouseUp,
                          &W::OnPictureCanvasDrop);
    pictureCanvas->AcceptFileDrops();
    // The result canvas gets no drop handler and does not accept files: it only shows output.
    resultCanvas->HandTo(this, &W::OnResultCanvasPaint, &W::OnResultCanvasMouseDown, &W::OnResultCanvasMouseUp);

    connect(depthSlider, &QSlider::valueChanged, this, Reporting(this, &W::OnDepthChanged));
    connect(invertBox, &QCheckBox::toggled, this, Reporting(this, &W::OnInvertToggled));
    connect(midpointSlider, &QSlider::valueChanged, this, Reporting(this, &W::OnMidpointChanged));
    connect(blurBox, &QCheckBox::toggled, this, Reporting(this, &W::OnBlurToggled));
    connect(fullScreenButton, &QPushButton::clicked, this, Reporting(this, &W::OnFullScreenClicked));
    connect(convertButton, &QPushButton::clicked, this, Reporting(this, &W::OnConvertClicked));
    // Called once by hand, since the slider received its value before it was connected and so sent
    // no signal; this brings the swatch in line with it.
    OnMidpointChanged();
}

// Spreads the growth beyond the built size over the result area. Positions are computed from the
// built numbers and not from the current geometry, so repeated calls do not drift. At 883 x 763
// both dw and dh are 100: the result canvas becomes 500 x 400, the Convert button moves to (780,
// 700) and the progress bar to y 734 with a width of 501.
void frmDepthmapAnaglyph::ApplyAnchors(const QSize &size)
{
    // The floor of 0 keeps the built layout if a smaller size is ever passed in.
    const int dw = std::max(0, size.width() - kBuiltWidth);
    const int dh = std::max(0, size.height() - kBuiltHeight);
    // These numbers repeat the ones in CreateResultArea; changing one place alone would make the
    // control jump when the anchors are applied.
    resultCaption->setGeometry(362, 263, 400 + dw, 20);
    resultCanvas->setGeometry(363, 288, 400 + dw, 300 + dh);
    fullScreenButton->setGeometry(363, 600 + dh, 133, 22);
    convertProgress->setGeometry(362, 634 + dh, 401 + dw, 20);
    convertButton->setGeometry(680 + dw, 600 + dh, 80, 22);
    printScaledBox->setGeometry(20, 634 + dh, 320, 20);
}
