/*
 * Creates the controls of the sequential images window at fixed places and stores them in the
 * members that the handlers and the run read. Places are written in the window's coordinates, and
 * InsideBox fits them to the box that holds the control. The destination side has a box within a
 * box, so its inner controls are converted twice.
 */
#include "BatchLayout.h"
#include "BatchPreviewCanvas.h"
#include "frmSequentialImages.h"

#include "app/LayoutFont.h"
#include "app_ui/LayoutControls.h"
#include "picture/GlassesCodes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

using namespace BatchLayout;
using LayoutControls::InsideBox;
using LayoutControls::MakeGroupBox;
using LayoutControls::MakeLabel;

void frmSequentialImages::CreateControls()
{
    CreateSourceBox();
    CreateDestinationBox();
    CreateOptionsBox();
    CreateRunButtons({627, 302, 141, 22}, {345, 302, 80, 22});
    // Filled last, once the controls exist. outputFilesBox has no entry of its own: it is a child
    // of destinationBox, and Qt disables children with their parent.
    myRunLocked = {sourceBox, destinationBox, optionsBox, startButton};
}

void frmSequentialImages::CreateSourceBox()
{
    QGroupBox *box = sourceBox =
        MakeGroupBox(centralWidget(), QStringLiteral("Source Folder"), {20, 14, 313, 244}, kCaptionPoints);
    leftCaption =
        MakeLabel(box, QStringLiteral("Left"), InsideBox(box, {33, 38, 127, 20}), Qt::AlignCenter, kCaptionPoints);
    rightCaption =
        MakeLabel(box, QStringLiteral("Right"), InsideBox(box, {191, 38, 127, 20}), Qt::AlignCenter, kCaptionPoints);
    for (QLabel *caption : {leftCaption, rightCaption})
        caption->setAutoFillBackground(true);
    // Both previews are squares of 128, the size of the result's preview, so the three pictures
    // compare at one scale.
    firstSourceCanvas = new BatchPreviewCanvas(box, InsideBox(box, {33, 70, 128, 128}));
    secondSourceCanvas = new BatchPreviewCanvas(box, InsideBox(box, {191, 70, 128, 128}));
    sourceFolderButton = MakeButton(box, QStringLiteral("Locate Source Folder"), InsideBox(box, {98, 217, 159, 22}));
}

void frmSequentialImages::CreateDestinationBox()
{
    QGroupBox *box = destinationBox =
        MakeGroupBox(centralWidget(), QStringLiteral("Destination"), {345, 14, 423, 244}, kCaptionPoints);
    convertedCaption = MakeLabel(box, QStringLiteral("Converted"), InsideBox(box, {627, 38, 127, 20}), Qt::AlignCenter,
                                 kCaptionPoints);
    convertedCaption->setAutoFillBackground(true);
    resultCanvas = new BatchPreviewCanvas(box, InsideBox(box, {627, 62, 128, 128}));
    progressBar = MakeProgressBar(box, InsideBox(box, {358, 202, 396, 20}));

    outputFilesBox = MakeGroupBox(box, QString(), InsideBox(box, {358, 50, 257, 140}), kCaptionPoints);
    // Converts a window place first to the destination box, then to the files box inside it. For x
    // = 378: 33 from the destination box's edge at 345, and 20 from the files box, which starts 13
    // into it.
    const auto inFiles = [&](const QRect &place) { return InsideBox(outputFilesBox, InsideBox(box, place)); };
    jpegCompressionBox = LayoutControls::MakeCheckBox(outputFilesBox, QStringLiteral("JPEG Compression"),
                                                      inFiles({378, 127, 187, 20}), false);
    jpegCompressionBox->setFont(LayoutFont(jpegCompressionBox->font(), kCaptionPoints));
    destinationFolderButton =
        MakeButton(outputFilesBox, QStringLiteral("Locate Destination Folder"), inFiles({378, 93, 210, 22}));
}

void frmSequentialImages::CreateOptionsBox()
{
    QGroupBox *box = optionsBox =
        MakeGroupBox(centralWidget(), QStringLiteral("Options"), {20, 270, 313, 54}, kCaptionPoints);
    // The index chosen here stands for a glasses code, so the captions' order matters. At 294 the
    // menu lies 24 below the top of its box, which starts at 270.
    glassesMenu = MakeMenu(box, InsideBox(box, {33, 294, 285, 20}), GlassesMenuCaptions(GlassesMenu::BatchStereo));
}
