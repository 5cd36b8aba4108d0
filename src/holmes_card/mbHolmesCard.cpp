#include "mbHolmesCard.h"

#include "frmHolmesCard.h"

#include "app/MenuBarBuilder.h"

using MenuBarBuilder::AddItem;
using MenuBarBuilder::AddSeparator;

void mbHolmesCard(QMenuBar *bar, class frmHolmesCard *w)
{
    QMenu *file = MenuBarBuilder::AddMenu(bar, QStringLiteral("FileMenu"), QStringLiteral("&File"));
    AddItem(file, QStringLiteral("mnuOpenLeftPicture"), QStringLiteral("Open Left Picture"), {},
            [w] { w->_mnuOpenLeftPicture_Action(); });
    AddItem(file, QStringLiteral("mnuOpenRightPicture"), QStringLiteral("Open Right Picture"), {},
            [w] { w->_mnuOpenRightPicture_Action(); });
    AddItem(file, QStringLiteral("mnuOpenDualImage"), QStringLiteral("Open Dual Picture (Side by Side)"), {},
            [w] { w->_mnuOpenDualImage_Action(); });
    AddItem(file, QStringLiteral("mnuOpenMPO"), QStringLiteral("Open Dual Picture (.mpo)"), {},
            [w] { w->_mnuOpenMPO_Action(); });
    AddSeparator(file)->setObjectName(QStringLiteral("UntitledItem11"));
    AddItem(file, QStringLiteral("FileSavePicture"), QStringLiteral("Save Picture"), QStringLiteral("Ctrl+S"),
            [w] { w->_FileSavePicture_Action(); });
    AddSeparator(file)->setObjectName(QStringLiteral("UntitledItem2"));
    AddItem(file, QStringLiteral("mnuPageSetup"), QStringLiteral("Page Setup"), {}, [w] { w->_mnuPageSetup_Action(); });
    AddItem(file, QStringLiteral("mnuPrint"), QStringLiteral("Print"), QStringLiteral("Ctrl+P"),
            [w] { w->_mnuPrint_Action(); });
    AddSeparator(file)->setObjectName(QStringLiteral("UntitledSeparator"));
    AddItem(file, QStringLiteral("mnuDualImageClose"), QStringLiteral("&Close"), QStringLiteral("Ctrl+W"),
            [w] { w->_mnuDualImageClose_Action(); });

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

    MenuBarBuilder::OnAboutToShow(bar, [w] { w->Event_EnableMenuItems(); });
}
