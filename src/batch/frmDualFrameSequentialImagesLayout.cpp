/*
 * Creates the controls of the dual images window at fixed places and stores them in the members
 * that the handlers and the run read. Places are written in the window's coordinates, and
 * InsideBox fits them to the group box that holds the control. The order of the menu entries
 * matters, since other methods use an entry's index as its meaning.
 */
#include "BatchLayout.h"
#include "BatchPreviewCanvas.h"
#include "frmDualFrameSequentialImages.h"

#include "app/LayoutFont.h"
#include "app_ui/LayoutControls.h"
#include "picture/GlassesCodes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>

using namespace BatchLayout;
using LayoutControls::InsideBox;
using LayoutControls::MakeCheckBox;
using LayoutControls::MakeGroupBox;

void frmDualFrameSequentialImages::CreateControls()
{
    CreateSourceBox();
    CreateOutputOptionsBox();
    CreateDestinationBox({
        .box = {374, 14, 414, 352},
        .filesBox = {388, 67, 233, 214},
        .jpegCompression = {409, 241, 140, 20},
        .destinationFolder = {409, 207, 186, 22},
        .namingBox = {408, 108, 187, 80},
        .sequentialName = {424, 130, 150, 20},
        .originalName = {424, 155, 150, 20},
        .namingLabel = {408, 87, 100, 20},
        .result = {633, 104, 140, 140},
        .progress = {388, 319, 385, 20},
    });
    ShowBarOnlyWhileRunning();
    CreateRunButtons({658, 378, 130, 22}, {20, 378, 130, 22});
    // Comes last because the list takes the pointers as they are now, so each control must already
    // exist.
    myRunLocked = {sourceBox, destinationBox, outputOptionsBox, startButton};
}

void frmDualFrameSequentialImages::CreateSourceBox()
{
    QGroupBox *box = sourceBox =
        MakeGroupBox(centralWidget(), QStringLiteral("Source Folders"), {20, 14, 342, 248}, kCaptionPoints);
    firstSourceCanvas = new BatchPreviewCanvas(box, InsideBox(box, {34, 71, 140, 140}));
    secondSourceCanvas = new BatchPreviewCanvas(box, InsideBox(box, {209, 71, 140, 140}));
    sourceFolderButton = MakeButton(box, QStringLiteral("Left Image Folder"), InsideBox(box, {34, 223, 138, 22}));
    rightFolderButton = MakeButton(box, QStringLiteral("Right Image Folder"), InsideBox(box, {209, 223, 140, 22}));
    // The entry's position is the mode: 0, 1 and 2 index the prompts and captions, and Settings
    // casts the same number to DualSource. Reorder them together.
    sourceMenu =
        MakeMenu(box, InsideBox(box, {34, 39, 315, 20}),
                 {QStringLiteral("Dual Folders"), QStringLiteral(".MPO Files"), QStringLiteral("Side By Side Images")});
}

void frmDualFrameSequentialImages::CreateOutputOptionsBox()
{
    QGroupBox *box = outputOptionsBox =
        MakeGroupBox(centralWidget(), QStringLiteral("Output Options"), {20, 278, 342, 88}, kCaptionPoints);
    // 336 is a window coordinate: in a box that starts at 278 and is 88 high, the check box sits
    // 58 below the top edge.
    doubleWidthBox = MakeCheckBox(box, QStringLiteral("Double Width"), InsideBox(box, {34, 336, 140, 20}), false);
    blackWhiteBox = MakeCheckBox(box, QStringLiteral("Black / White"), InsideBox(box, {209, 336, 140, 20}), false);
    for (QCheckBox *option : {doubleWidthBox, blackWhiteBox})
        option->setFont(LayoutFont(option->font(), kCaptionPoints));
    // Settings passes the chosen index on as the glasses code, so the captions must stay in code
    // order.
    glassesMenu = MakeMenu(box, InsideBox(box, {34, 304, 315, 20}), GlassesMenuCaptions(GlassesMenu::BatchStereo));
}
