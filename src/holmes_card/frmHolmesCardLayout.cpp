/*
 * Builds the window's controls, connects them to its handlers and keeps them in place when the
 * window grows. CreateControls makes both groups of controls first, since the tab order and the
 * resize handling need them to exist. The canvases hand painting and mouse events to the window,
 * while buttons, boxes and the menu reach it through Reporting. ApplyAnchors repeats the built
 * positions of the card area and adds the growth, so a coordinate changed in CreatePictureAreas
 * must be changed there too.
 */
#include "frmHolmesCard.h"

#include "CardCanvas.h"
#include "app_ui/ReportingErrors.h"

#include "app/LayoutFont.h"
#include "app_ui/LayoutControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

using LayoutControls::InsideBox;
using LayoutControls::MakeCheckBox;
using LayoutControls::MakeGroupBox;
using LayoutControls::MakeLabel;

namespace {

/// The content size the window is built with, which is also its smallest.
constexpr int kBuiltWidth = 784;
// ApplyAnchors subtracts this size to find the growth, so it has to match the size that the
// coordinates below are laid out for.
constexpr int kBuiltHeight = 596;

QPushButton *MakeButton(QWidget *parent, const QString &caption, const QRect &place)
{
    auto *button = new QPushButton(caption, parent);
    button->setGeometry(place);
    // Each button waits for what it depends on: "View Full Screen" for a card, "Offset" and
    // "Alignment" for their boxes, "Layout" for the "Custom Layout" entry.
    button->setEnabled(false);
    button->setAutoDefault(false);
    return button;
}

} // namespace

void frmHolmesCard::CreateControls()
{
    QWidget *content = centralWidget();
    CreatePictureAreas(content);
    CreateOptionsBox(content);

    // Each call links two controls, and the second one starts the next call. Leaving one out would
    // break the chain at that point.
    setTabOrder(fullScreenButton, offsetButton);
    setTabOrder(offsetButton, offsetBox);
    setTabOrder(offsetBox, alignmentBox);
    setTabOrder(alignmentBox, alignmentButton);
    setTabOrder(alignmentButton, layoutButton);
    setTabOrder(layoutButton, layoutMenu);

    // From here on a resize of the content area reaches ApplyAnchors, which uses the card's
    // controls without checking them, so they must exist by now.
    content->installEventFilter(this);
    content->setMinimumSize(kBuiltWidth, kBuiltHeight);
    content->setMaximumSize(32000, 32000);
}

void frmHolmesCard::CreatePictureAreas(QWidget *content)
{
    leftPictureCaption = MakeLabel(content, QStringLiteral("Left Image"), QRect(20, 14, 320, 20), Qt::AlignCenter, 12);
    leftPictureCanvas = new CardCanvas(content);
    leftPictureCanvas->setGeometry(20, 40, 320, 240);
    rightPictureCaption =
        MakeLabel(content, QStringLiteral("Right Image"), QRect(20, 310, 320, 20), Qt::AlignCenter, 12);
    rightPictureCanvas = new CardCanvas(content);
    rightPictureCanvas->setGeometry(20, 336, 320, 240);
    cardCaption = MakeLabel(content, QStringLiteral("Converted Image"), QRect(361, 157, 400, 20), Qt::AlignCenter, 12);
    cardCanvas = new CardCanvas(content);
    // These are the positions ApplyAnchors gives when the window has not grown.
    cardCanvas->setGeometry(362, 183, 400, 300);
    fullScreenButton = MakeButton(content, QStringLiteral("View Full Screen"), QRect(628, 495, 133, 22));

    const QStringList dropKinds{QStringLiteral("PICT"), QStringLiteral("JPEG"), QStringLiteral("GIF"),
                                QStringLiteral("BMP"), QStringLiteral("MPO")};
    leftPictureCanvas->HandTo(this, &frmHolmesCard::OnLeftCanvasPaint, &frmHolmesCard::OnLeftCanvasMouseDown,
                              &frmHolmesCard::OnLeftCanvasMouseUp, &frmHolmesCard::OnLeftCanvasDrop);
    leftPictureCanvas->AcceptFileDrop(dropKinds);
    rightPictureCanvas->HandTo(this, &frmHolmesCard::OnRightCanvasPaint, &frmHolmesCard::OnRightCanvasMouseDown,
                               &frmHolmesCard::OnRightCanvasMouseUp, &frmHolmesCard::OnRightCanvasDrop);
    rightPictureCanvas->AcceptFileDrop(dropKinds);
    // The card area has no drop handler: it only paints and reacts to the mouse.
    cardCanvas->HandTo(this, &frmHolmesCard::OnCardCanvasPaint, &frmHolmesCard::OnCardCanvasMouseDown,
                       &frmHolmesCard::OnCardCanvasMouseUp);
    connect(fullScreenButton, &QPushButton::clicked, this, Reporting(this, &frmHolmesCard::OnFullScreenClicked));
}

void frmHolmesCard::CreateOptionsBox(QWidget *content)
{
    optionsBox = MakeGroupBox(content, QStringLiteral("Options"), QRect(362, 14, 400, 123), 12);
    // The places are written in the content area's coordinates, like the box's own. This button
    // lies 44 to the right of and 88 below the box's corner at (362, 14).
    offsetButton = MakeButton(optionsBox, QStringLiteral("Offset"), InsideBox(optionsBox, QRect(406, 102, 109, 22)));
    offsetBox = MakeCheckBox(optionsBox, QString(), InsideBox(optionsBox, QRect(382, 104, 16, 20)), false);
    alignmentBox = MakeCheckBox(optionsBox, QString(), InsideBox(optionsBox, QRect(382, 74, 16, 20)), false);
    alignmentButton =
        MakeButton(optionsBox, QStringLiteral("Alignment"), InsideBox(optionsBox, QRect(406, 72, 109, 22)));
    layoutButton = MakeButton(optionsBox, QStringLiteral("Layout"), InsideBox(optionsBox, QRect(527, 40, 109, 22)));
    layoutMenu = new QComboBox(optionsBox);
    layoutMenu->setGeometry(InsideBox(optionsBox, QRect(378, 42, 137, 20)));
    layoutMenu->addItems({QStringLiteral("Default Layout"), QStringLiteral("Custom Layout")});
    layoutMenu->setCurrentIndex(0);
    offsetBox->setFont(LayoutFont(QFont(), 12));
    alignmentBox->setFont(LayoutFont(QFont(), 12));

    // The signals are connected after the starting states are set. Filling an empty combo box
    // moves its index from -1 to 0, which would otherwise already call OnLayoutMenuChanged.
    connect(offsetButton, &QPushButton::clicked, this, Reporting(this, &frmHolmesCard::OnOffsetClicked));
    connect(offsetBox, &QCheckBox::toggled, this, Reporting(this, &frmHolmesCard::OnOffsetBoxToggled));
    // The toggled signal also comes when code changes the box. CropPair relies on this: its
    // uncheck disables the "Alignment" button as well.
    connect(alignmentBox, &QCheckBox::toggled, this, Reporting(this, &frmHolmesCard::OnAlignmentBoxToggled));
    connect(alignmentButton, &QPushButton::clicked, this, Reporting(this, &frmHolmesCard::OnAlignmentClicked));
    connect(layoutButton, &QPushButton::clicked, this, Reporting(this, &frmHolmesCard::OnLayoutClicked));
    connect(layoutMenu, &QComboBox::currentIndexChanged, this, Reporting(this, &frmHolmesCard::OnLayoutMenuChanged));
}

void frmHolmesCard::ApplyAnchors(const QSize &size)
{
    // Growth never counts as negative. A content area of 884 by 696 gives 100 both ways: the card
    // canvas becomes 500 by 400 and the button moves to (728, 595).
    const int dw = std::max(0, size.width() - kBuiltWidth);
    const int dh = std::max(0, size.height() - kBuiltHeight);
    // The caption widens with the canvas, which keeps its centred text over the middle of the
    // card.
    cardCaption->setGeometry(361, 157, 400 + dw, 20);
    cardCanvas->setGeometry(362, 183, 400 + dw, 300 + dh);
    fullScreenButton->setGeometry(628 + dw, 495 + dh, 133, 22);
}
