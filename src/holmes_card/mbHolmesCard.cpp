/*
 * Builds the File, Edit and Help menus in the order they appear, with callbacks that forward to
 * action methods of the window. WorkWindowMenus supplies the items for opening, printing and
 * closing, while the picture actions are added here. The callbacks hold the bare window pointer,
 * so the window must outlive the menu bar's items.
 */
#include "mbHolmesCard.h"

#include "frmHolmesCard.h"

#include "app_ui/MenuBarBuilder.h"
#include "app_ui/WorkWindowMenus.h"

using MenuBarBuilder::AddItem;
using MenuBarBuilder::AddSeparator;

void mbHolmesCard(QMenuBar *bar, class frmHolmesCard *w)
{
    QMenu *file = MenuBarBuilder::AddMenu(bar, QStringLiteral("FileMenu"), QStringLiteral("&File"));
    WorkWindowMenus::AddOpenPairItems(file, w);
    // Separators get object names just as the items do, so they too can be looked up by name; a
    // renamed one is no longer found under the old name.
    AddSeparator(file)->setObjectName(QStringLiteral("UntitledItem11"));
    AddItem(file, QStringLiteral("FileSavePicture"), QStringLiteral("Save Picture"), QStringLiteral("Ctrl+S"),
            [w] { w->_FileSavePicture_Action(); });
    AddSeparator(file)->setObjectName(QStringLiteral("UntitledItem2"));
    WorkWindowMenus::AddPrintAndCloseItems(file, w, QStringLiteral("Print"), QStringLiteral("UntitledSeparator"));

    QMenu *edit = MenuBarBuilder::AddMenu(bar, QStringLiteral("EditMenu"), QStringLiteral("&Edit"));
    AddItem(edit, QStringLiteral("mnuCrop"), QStringLiteral("Crop Originals"), {}, [w] { w->_mnuCrop_Action(); });
    AddItem(edit, QStringLiteral("mnuCropWithAlignment"), QStringLiteral("Crop with Alignment"), {},
            [w] { w->_mnuCropWithAlignment_Action(); });
    AddSeparator(edit)->setObjectName(QStringLiteral("UntitledItem01"));
    AddItem(edit, QStringLiteral("mnuHolmesRotate90CW"), QStringLiteral("Rotate Left Picture 90 CW"), {},
            [w] { w->_mnuHolmesRotate90CW_Action(); });
    AddItem(edit, QStringLiteral("mnuHolmesRotateRight90CW"), QStringLiteral("Rotate Right Picture 90 CW"), {},
            [w] { w->_mnuHolmesRotateRight90CW_Action(); });

    QMenu *help = MenuBarBuilder::AddMenu(bar, QStringLiteral("HelpMenu"), QStringLiteral("&Help"));
    AddItem(help, QStringLiteral("mnuDIHelp"), QStringLiteral("Open Help"), {}, [w] { w->_mnuDIHelp_Action(); });

    // Item states are worked out when a menu is about to open, not fixed at build time, so they
    // follow the window's state at that moment.
    MenuBarBuilder::OnAboutToShow(bar, [w] { w->Event_EnableMenuItems(); });
}
