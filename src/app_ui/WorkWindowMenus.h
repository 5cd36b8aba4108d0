#pragma once

#include "MenuBarBuilder.h"

#include <QString>

/// @brief Runs of menu items that several work windows' menu bars share, with the same names, captions,
///        shortcuts and handler names.
namespace WorkWindowMenus {

/// The four "Open ..." items of a window that takes a stereo pair: left, right, side by side and MPO.
template <class Window> void AddOpenPairItems(QMenu *file, Window *w)
{
    using MenuBarBuilder::AddItem;
    AddItem(file, QStringLiteral("mnuOpenLeftPicture"), QStringLiteral("Open Left Picture"), {},
            [w] { w->_mnuOpenLeftPicture_Action(); });
    AddItem(file, QStringLiteral("mnuOpenRightPicture"), QStringLiteral("Open Right Picture"), {},
            [w] { w->_mnuOpenRightPicture_Action(); });
    AddItem(file, QStringLiteral("mnuOpenDualImage"), QStringLiteral("Open Dual Picture (Side by Side)"), {},
            [w] { w->_mnuOpenDualImage_Action(); });
    AddItem(file, QStringLiteral("mnuOpenMPO"), QStringLiteral("Open Dual Picture (.mpo)"), {},
            [w] { w->_mnuOpenMPO_Action(); });
}

/// The end of a document window's File menu: "Page Setup", the print item captioned `printCaption`
/// (Ctrl+P), a separator named `separatorName` and "&Close" (Ctrl+W).
template <class Window>
void AddPrintAndCloseItems(QMenu *file, Window *w, const QString &printCaption, const QString &separatorName)
{
    using MenuBarBuilder::AddItem;
    AddItem(file, QStringLiteral("mnuPageSetup"), QStringLiteral("Page Setup"), {}, [w] { w->_mnuPageSetup_Action(); });
    AddItem(file, QStringLiteral("mnuPrint"), printCaption, QStringLiteral("Ctrl+P"), [w] { w->_mnuPrint_Action(); });
    MenuBarBuilder::AddSeparator(file)->setObjectName(separatorName);
    AddItem(file, QStringLiteral("mnuDualImageClose"), QStringLiteral("&Close"), QStringLiteral("Ctrl+W"),
            [w] { w->_mnuDualImageClose_Action(); });
}

} // namespace WorkWindowMenus
