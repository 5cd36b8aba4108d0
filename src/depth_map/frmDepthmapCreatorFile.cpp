/*
 * Holds the creator's menu actions: loading a depth map as background, saving the drawing, handing
 * it back and showing help. Opening and saving work on myDrawing and not on pImage, which also
 * carries the preview and overlay.
 */
#include "frmDepthmapCreator.h"

#include "DepthmapSources.h"

#include "app/Module1.h"
#include "app/UiServices.h"
#include "app_ui/MenuBarBuilder.h"
#include "picture/DialogFileTypes.h"
#include "picture_files/PictureFileIO.h"
#include "picture_ui/PictureOpenQuestion.h"
#include "picture_ui/SavePicture.h"

#include <QAction>
#include <QComboBox>
#include <QMenuBar>

void frmDepthmapCreator::Event_EnableMenuItems()
{
    // A name without a matching menu item is skipped.
    for (const char *name : {"mnuDepthMapHelp", "mnuSaveDepthMap", "mnuUseDepthmap", "mnuOpenDepthmap"})
        if (QAction *item = MenuBarBuilder::Item(menuBar(), QLatin1String(name)))
            item->setEnabled(true);
}

bool frmDepthmapCreator::_mnuOpenDepthmap_Action()
{
    const QString file = Ui().openFile(this, FileTypes1::NameFilters({&FileTypes1::AllImages()}),
                                       QStringLiteral("Select a Depthmap"), DepthmapSamplesFolder(Module1::DataPath()));
    if (!file.isEmpty()) {
        const DecodedPicture opened = OpenPictureFile(this, file);
        if (!opened.picture.isNull()) {
            myDrawing.DrawOverBackground(opened.picture);
            // Row 1 makes RenderDrawing use the loaded picture as background. If the menu is
            // already there no change signal is sent, so the render at the end is what shows the
            // new picture.
            backgroundMenu->setCurrentIndex(1);
        } else if (opened.failure != OpenFailure::Declined) {
            Module1::ShowMessageBox(QStringLiteral("Error opening picture."), 2);
        }
    }
    RenderDrawing();
    return false;
}

bool frmDepthmapCreator::_mnuSaveDepthMap_Action()
{
    // The file gets the depth map alone: neither the preview at the mouse nor the overlay, which are
    // only guides on the screen.
    Module1::ExportThisImageNoQT(myDrawing.CleanRender(), QStringLiteral("New Depthmap"), 100);
    return false;
}

bool frmDepthmapCreator::_mnuUseDepthmap_Action()
{
    // Closing is what hands the drawing back: closeEvent calls Event_Close, which emits
    // handedBack.
    close();
    return false;
}

bool frmDepthmapCreator::_mnuDepthMapHelp_Action()
{
    Module1::OpenThisHelpFile(QStringLiteral("CreateDepthmap.htm"));
    return false;
}
