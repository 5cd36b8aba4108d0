/*
 * Fills the menu bar of the single image window with its File, Edit and Help menus. Each item
 * added here calls one method of the window, and the bar asks the window to update which items are
 * enabled whenever a menu is about to open.
 */
#include "mbSingleImage.h"

#include "frmSingleImage.h"

#include "app_ui/MenuBarBuilder.h"
#include "app_ui/WorkWindowMenus.h"

#include <QAction>

using MenuBarBuilder::AddItem;
using MenuBarBuilder::AddSeparator;

// The items keep the plain window pointer, so the window has to live as long as the bar does. What
// the action methods return is not used.
void mbSingleImage(QMenuBar *bar, class frmSingleImage *w)
{
    QMenu *file = MenuBarBuilder::AddMenu(bar, QStringLiteral("FileMenu"), QStringLiteral("&File"));
    AddItem(file, QStringLiteral("mnuOpenPicture"), QStringLiteral("Open Picture"), QStringLiteral("Ctrl+O"),
            [w] { w->_mnuOpenPicture_Action(); });
    AddSeparator(file)->setObjectName(QStringLiteral("UntitledItem11"));
    AddItem(file, QStringLiteral("FileSavePicture"), QStringLiteral("Save Picture"), QStringLiteral("Ctrl+S"),
            [w] { w->_FileSavePicture_Action(); });
    // Empty braces in place of a key text leave the item without a shortcut.
    AddItem(file, QStringLiteral("mnuRevert"), QStringLiteral("Revert Picture To Original"), {},
            [w] { w->_mnuRevert_Action(); });
    AddItem(file, QStringLiteral("mnuSendPictureToHiddenDepthmap"), QStringLiteral("Send Pictures To Hidden Depthmap"),
            {}, [w] { w->_mnuSendPictureToHiddenDepthmap_Action(); });
    AddSeparator(file)->setObjectName(QStringLiteral("UntitledSeparator"));
    WorkWindowMenus::AddPrintAndCloseItems(file, w, QStringLiteral("Print Picture"), QStringLiteral("UntitledItem12"));

    QMenu *edit = MenuBarBuilder::AddMenu(bar, QStringLiteral("mnuEdit"), QStringLiteral("&Edit"));
    AddItem(edit, QStringLiteral("EditUndoConvert"), QStringLiteral("Undo Convert"), QStringLiteral("Ctrl+Z"),
            [w] { w->_EditUndoConvert_Action(); });
    AddSeparator(edit)->setObjectName(QStringLiteral("UntitledItem02"));
    AddItem(edit, QStringLiteral("mnuResizeImage"), QStringLiteral("Resize Image"), {},
            [w] { w->_mnuResizeImage_Action(); });
    AddSeparator(edit)->setObjectName(QStringLiteral("UntitledSeparator0"));
    AddItem(edit, QStringLiteral("mnuCrop"), QStringLiteral("Crop"), {}, [w] { w->_mnuCrop_Action(); });
    AddSeparator(edit)->setObjectName(QStringLiteral("UntitledItem01"));
    AddItem(edit, QStringLiteral("mnuLoadSelection"), QStringLiteral("Load Selection"), QStringLiteral("Ctrl+L"),
            [w] { w->_mnuLoadSelection_Action(); });
    AddItem(edit, QStringLiteral("mnuSaveSelection"), QStringLiteral("Save Selection"), QStringLiteral("Ctrl+E"),
            [w] { w->_mnuSaveSelection_Action(); });

    QMenu *help = MenuBarBuilder::AddMenu(bar, QStringLiteral("HelpMenu"), QStringLiteral("&Help"));
    AddItem(help, QStringLiteral("mnuSIHelp"), QStringLiteral("Open Help"), {}, [w] { w->_mnuSIHelp_Action(); });

    // Opening a menu brings its items up to date, but a shortcut such as Ctrl+L works without
    // opening one. That is why the handlers that change the picture or the selections also call
    // Event_EnableMenuItems themselves.
    MenuBarBuilder::OnAboutToShow(bar, [w] { w->Event_EnableMenuItems(); });
}
