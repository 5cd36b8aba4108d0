/*
 * Creates the controls of the depth map window at fixed places and stores them in the members that
 * the handlers and the run read. Places are written in the window's coordinates, and InsideBox
 * fits them to the group box that holds the control. The depth's first value is written twice, on
 * the slider and on its label, and the two have to agree.
 */
#include "BatchLayout.h"
#include "BatchPreviewCanvas.h"
#include "frmSequentialDepthmaps.h"

#include "app/LayoutFont.h"
#include "app_ui/LayoutControls.h"
#include "picture/GlassesCodes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>

using namespace BatchLayout;
using LayoutControls::InsideBox;
using LayoutControls::MakeGroupBox;
using LayoutControls::MakeLabel;

void frmSequentialDepthmaps::CreateControls()
{
    CreateSourceBox();
    CreateOutputOptionsBox();
    CreateDestinationBox({
        .box = {374, 14, 414, 313},
        .filesBox = {388, 50, 233, 203},
        .jpegCompression = {409, 213, 140, 20},
        .destinationFolder = {409, 179, 186, 22},
        .namingBox = {409, 87, 187, 80},
        .sequentialName = {425, 109, 150, 20},
        .originalName = {425, 134, 150, 20},
        .namingLabel = {409, 68, 100, 20},
        .result = {633, 83, 140, 140},
        .progress = {388, 296, 385, 20},
    });
    CreateRunButtons({658, 396, 130, 22}, {20, 396, 130, 22});
    // Filled last, since the list takes the pointers as they are now and each control must already
    // exist.
    myRunLocked = {sourceBox, destinationBox, outputOptionsBox, startButton};
}

void frmSequentialDepthmaps::CreateSourceBox()
{
    QGroupBox *box = sourceBox =
        MakeGroupBox(centralWidget(), QStringLiteral("Source Folders"), {20, 14, 342, 214}, kCaptionPoints);
    firstSourceCanvas = new BatchPreviewCanvas(box, InsideBox(box, {33, 38, 140, 140}));
    secondSourceCanvas = new BatchPreviewCanvas(box, InsideBox(box, {208, 38, 140, 140}));
    sourceFolderButton = MakeButton(box, QStringLiteral("Image Folder"), InsideBox(box, {33, 190, 138, 22}));
    depthFolderButton = MakeButton(box, QStringLiteral("Depthmap Folder"), InsideBox(box, {208, 190, 140, 22}));
}

void frmSequentialDepthmaps::CreateOutputOptionsBox()
{
    // The box covers heights 247 to 384 of the window, so the check box placed at 353 below lies
    // 106 under its top edge.
    QGroupBox *box = outputOptionsBox =
        MakeGroupBox(centralWidget(), QStringLiteral("Output Options"), {20, 247, 342, 137}, kCaptionPoints);
    depthLabel =
        MakeLabel(box, QStringLiteral("Depth:"), InsideBox(box, {27, 301, 49, 20}), Qt::AlignLeft, kCaptionPoints);
    // Must match the slider's first value, 7: OnDepthChanged rewrites this text only once the
    // slider moves.
    depthValueLabel =
        MakeLabel(box, QStringLiteral("7"), InsideBox(box, {87, 301, 20, 20}), Qt::AlignLeft, kCaptionPoints);
    for (QLabel *label : {depthLabel, depthValueLabel})
        label->setAutoFillBackground(true);
    scaleDepthmapBox = LayoutControls::MakeCheckBox(box, QStringLiteral("Scale Depthmap to Picture"),
                                                    InsideBox(box, {27, 353, 233, 20}), true);
    scaleDepthmapBox->setFont(LayoutFont(scaleDepthmapBox->font(), kCaptionPoints));
    depthSlider = LayoutControls::MakeSlider(box, Qt::Horizontal, InsideBox(box, {27, 324, 321, 26}), 1, 10, 7, 2);
    // This menu offers fewer choices than a full glasses menu, yet Settings still passes the bare
    // index as the glasses code, so the captions' order counts.
    glassesMenu = MakeMenu(box, InsideBox(box, {27, 271, 321, 20}), GlassesMenuCaptions(GlassesMenu::ColourPairsOnly));
}
