#include "mbSingleImage.h"

#include "frmSingleImage.h"

#include "app/MenuBarBuilder.h"

#include <QAction>

using MenuBarBuilder::AddItem;
using MenuBarBuilder::AddSeparator;

namespace {

/// An item whose command is not part of this window yet: it shows in its place, disabled.
void AddWaitingItem(QMenu *menu, const QString &name, const QString &caption, const QString &shortcut)
{
    AddItem(menu, name, caption, shortcut, nullptr)->setEnabled(false);
}

} // namespace

void mbSingleImage(QMenuBar *bar, class frmSingleImage *w)
{
    QMenu *file = MenuBarBuilder::AddMenu(bar, QStringLiteral("FileMenu"), QStringLiteral("&File"));
    AddItem(file, QStringLiteral("mnuOpenPicture"), QStringLiteral("Open Picture"), QStringLiteral("Ctrl+O"),
            [w] { w->_mnuOpenPicture_Action(); });
    AddSeparator(file)->setObjectName(QStringLiteral("UntitledItem11"));
    AddItem(file, QStringLiteral("FileSavePicture"), QStringLiteral("Save Picture"), QStringLiteral("Ctrl+S"),
            [w] { w->_FileSavePicture_Action(); });
    AddItem(file, QStringLiteral("mnuRevert"), QStringLiteral("Revert Picture To Original"), {},
            [w] { w->_mnuRevert_Action(); });
    AddWaitingItem(file, QStringLiteral("mnuSendPictureToHiddenDepthmap"),
                   QStringLiteral("Send Pictures To Hidden Depthmap"), {});
    AddSeparator(file)->setObjectName(QStringLiteral("UntitledSeparator"));
    AddItem(file, QStringLiteral("mnuPageSetup"), QStringLiteral("Page Setup"), {}, [w] { w->_mnuPageSetup_Action(); });
    AddItem(file, QStringLiteral("mnuPrint"), QStringLiteral("Print Picture"), QStringLiteral("Ctrl+P"),
            [w] { w->_mnuPrint_Action(); });
    AddSeparator(file)->setObjectName(QStringLiteral("UntitledItem12"));
    AddItem(file, QStringLiteral("mnuDualImageClose"), QStringLiteral("&Close"), QStringLiteral("Ctrl+W"),
            [w] { w->_mnuDualImageClose_Action(); });

    QMenu *edit = MenuBarBuilder::AddMenu(bar, QStringLiteral("mnuEdit"), QStringLiteral("&Edit"));
    AddWaitingItem(edit, QStringLiteral("EditUndoConvert"), QStringLiteral("Undo Convert"), QStringLiteral("Ctrl+Z"));
    AddSeparator(edit)->setObjectName(QStringLiteral("UntitledItem02"));
    AddItem(edit, QStringLiteral("mnuResizeImage"), QStringLiteral("Resize Image"), {},
            [w] { w->_mnuResizeImage_Action(); });
    AddSeparator(edit)->setObjectName(QStringLiteral("UntitledSeparator0"));
    AddWaitingItem(edit, QStringLiteral("mnuCrop"), QStringLiteral("Crop"), {});
    AddSeparator(edit)->setObjectName(QStringLiteral("UntitledItem01"));
    AddWaitingItem(edit, QStringLiteral("mnuLoadSelection"), QStringLiteral("Load Selection"),
                   QStringLiteral("Ctrl+L"));
    AddWaitingItem(edit, QStringLiteral("mnuSaveSelection"), QStringLiteral("Save Selection"),
                   QStringLiteral("Ctrl+E"));

    QMenu *help = MenuBarBuilder::AddMenu(bar, QStringLiteral("HelpMenu"), QStringLiteral("&Help"));
    AddItem(help, QStringLiteral("mnuSIHelp"), QStringLiteral("Open Help"), {}, [w] { w->_mnuSIHelp_Action(); });

    MenuBarBuilder::OnAboutToShow(bar, [w] { w->Event_EnableMenuItems(); });
}
