/*
 * Fills the menu bar of the depth-map window with File, Edit and Help menus. Each item built here
 * carries an object name, a caption, an optional shortcut and a lambda that calls the window. The
 * lambdas hold a bare window pointer, so the window must outlive their use.
 */
#include "mbDepthmap.h"

#include "frmDepthmapAnaglyph.h"

#include "app_ui/MenuBarBuilder.h"
#include "app_ui/WorkWindowMenus.h"

#include <QAction>

using MenuBarBuilder::AddItem;
using MenuBarBuilder::AddSeparator;

void mbDepthmap(QMenuBar *bar, class frmDepthmapAnaglyph *w)
{
    QMenu *file = MenuBarBuilder::AddMenu(bar, QStringLiteral("FileMenu"), QStringLiteral("&File"));
    // The empty braces mean no shortcut; of the items added directly here, only "Save Picture" has
    // one.
    AddItem(file, QStringLiteral("mnuOpenDepthmap"), QStringLiteral("Open Depthmap"), {},
            [w] { w->_mnuOpenDepthmap_Action(); });
    AddItem(file, QStringLiteral("mnuOpenPicture"), QStringLiteral("Open Picture"), {},
            [w] { w->_mnuOpenPicture_Action(); });
    AddItem(file, QStringLiteral("mnuCreateDepthmap"), QStringLiteral("Create Depthmap"), {},
            [w] { w->_mnuCreateDepthmap_Action(); });
    AddItem(file, QStringLiteral("FileSavePicture"), QStringLiteral("Save Picture"), QStringLiteral("Ctrl+S"),
            [w] { w->_FileSavePicture_Action(); });
    AddSeparator(file)->setObjectName(QStringLiteral("UntitledItem2"));
    // The shared helper adds the print and close entries. It takes the window itself and the name
    // for its separator, not a lambda.
    WorkWindowMenus::AddPrintAndCloseItems(file, w, QStringLiteral("Print Picture"),
                                           QStringLiteral("UntitledSeparator"));

    QMenu *edit = MenuBarBuilder::AddMenu(bar, QStringLiteral("EditMenu"), QStringLiteral("&Edit"));
    AddItem(edit, QStringLiteral("mnuDepthCropConverted"), QStringLiteral("Crop Converted"), {},
            [w] { w->_mnuDepthCropConverted_Action(); });

    QMenu *help = MenuBarBuilder::AddMenu(bar, QStringLiteral("HelpMenu"), QStringLiteral("&Help"));
    AddItem(help, QStringLiteral("mnuSIDMHelp"), QStringLiteral("Open Help"), {}, [w] { w->_mnuSIDMHelp_Action(); });

    // Item states are refreshed as a menu opens, so the window need not update them at every
    // change.
    MenuBarBuilder::OnAboutToShow(bar, [w] { w->Event_EnableMenuItems(); });
}
