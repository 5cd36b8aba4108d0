/*
 * Fills a menu bar with the File, Edit and Help menus of one window. Items appear in the order
 * they are added, and each one added here runs a lambda that calls a handler on the window,
 * dropping whatever the handler returns. Shared open, print and close items come from
 * WorkWindowMenus, which gets the same window pointer.
 */
#include "mbDualImage.h"

#include "frmDualImages.h"

#include "app_ui/MenuBarBuilder.h"
#include "app_ui/WorkWindowMenus.h"

using MenuBarBuilder::AddItem;
using MenuBarBuilder::AddSeparator;

namespace {

// A submenu's entry in its parent is a QAction of its own, separate from the QMenu. Both get the
// name, so a lookup by object name works for either type.
QMenu *AddSubmenu(QMenu *parent, const QString &name, const QString &caption)
{
    QMenu *menu = parent->addMenu(caption);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    return menu;
}

} // namespace

// The lambdas keep the bare pointer `w`, so the window must live as long as the items can be
// triggered.
void mbDualImage(QMenuBar *bar, class frmDualImages *w)
{
    QMenu *file = MenuBarBuilder::AddMenu(bar, QStringLiteral("FileMenu"), QStringLiteral("&File"));
    WorkWindowMenus::AddOpenPairItems(file, w);
    QMenu *topBottom = AddSubmenu(file, QStringLiteral("mnuOpenTB"), QStringLiteral("Open Dual Picture (Top/Bottom)"));
    // The empty braces stand where "Ctrl+S" stands for Save Picture below: this item has no
    // shortcut.
    AddItem(topBottom, QStringLiteral("mnuOpenTopBottomHalf"), QStringLiteral("Top and Bottom - Half"), {},
            [w] { w->_mnuOpenTopBottomHalf_Action(); });
    AddItem(topBottom, QStringLiteral("mnuOpenTopBottomFull"), QStringLiteral("Top and Bottom - Full"), {},
            [w] { w->_mnuOpenTopBottomFull_Action(); });
    AddSeparator(file)->setObjectName(QStringLiteral("UntitledItem11"));
    AddItem(file, QStringLiteral("FileCompressionQuality"), QStringLiteral("Compression Quality "), {},
            [w] { w->_FileCompressionQuality_Action(); });
    AddItem(file, QStringLiteral("FileSavePicture"), QStringLiteral("Save Picture"), QStringLiteral("Ctrl+S"),
            [w] { w->_FileSavePicture_Action(); });
    AddItem(file, QStringLiteral("mnuDILeftandRightImages"), QStringLiteral("Save Left and Right Images"), {},
            [w] { w->_mnuDILeftandRightImages_Action(); });
    AddSeparator(file)->setObjectName(QStringLiteral("UntitledItem2"));
    WorkWindowMenus::AddPrintAndCloseItems(file, w, QStringLiteral("Print"), QStringLiteral("UntitledSeparator"));

    QMenu *edit = MenuBarBuilder::AddMenu(bar, QStringLiteral("EditMenu"), QStringLiteral("&Edit"));
    // The ampersand marks the access key. Within the Edit menu the keys differ: C here, V for
    // "Crop Con&verted" and S for "&Swap Images".
    AddItem(edit, QStringLiteral("mnuCrop"), QStringLiteral("&Crop Originals"), {}, [w] { w->_mnuCrop_Action(); });
    AddItem(edit, QStringLiteral("mnuDualCropConverted"), QStringLiteral("Crop Con&verted"), {},
            [w] { w->_mnuDualCropConverted_Action(); });
    AddSeparator(edit)->setObjectName(QStringLiteral("UntitledItem1"));
    QMenu *rotate = AddSubmenu(edit, QStringLiteral("mnuDIRotate"), QStringLiteral("Rotate"));
    AddItem(rotate, QStringLiteral("RotateBothImages90CW"), QStringLiteral("Both Images 90 CW"), {},
            [w] { w->_RotateBothImages90CW_Action(); });
    AddItem(rotate, QStringLiteral("RotateLeftImagexDegrees"), QStringLiteral("Left Image x Degrees..."), {},
            [w] { w->_RotateLeftImagexDegrees_Action(); });
    AddItem(rotate, QStringLiteral("RotateRightImagexDegrees"), QStringLiteral("Right Image x Degrees..."), {},
            [w] { w->_RotateRightImagexDegrees_Action(); });
    AddItem(edit, QStringLiteral("mnuDISwapImages"), QStringLiteral("&Swap Images"), {},
            [w] { w->_mnuDISwapImages_Action(); });

    QMenu *help = MenuBarBuilder::AddMenu(bar, QStringLiteral("HelpMenu"), QStringLiteral("&Help"));
    AddItem(help, QStringLiteral("mnuDIHelp"), QStringLiteral("Open Help"), {}, [w] { w->_mnuDIHelp_Action(); });

    // Enabling is worked out again when a menu is about to open, so the items match the window's
    // pictures at that moment.
    MenuBarBuilder::OnAboutToShow(bar, [w] { w->Event_EnableMenuItems(); });
}
