/*
 * Fills a menu bar with a File and a Help menu whose items call straight into the creator window.
 * The items hold a bare window pointer, so the window must live as long as the bar can trigger
 * them.
 */
#include "mbCreateDepthmap.h"

#include "frmDepthmapCreator.h"

#include "app_ui/MenuBarBuilder.h"

#include <QAction>

using MenuBarBuilder::AddItem;

void mbCreateDepthmap(QMenuBar *bar, class frmDepthmapCreator *w)
{
    QMenu *file = MenuBarBuilder::AddMenu(bar, QStringLiteral("FileMenu"), QStringLiteral("&File"));
    AddItem(file, QStringLiteral("mnuOpenDepthmap"), QStringLiteral("Open Depthmap"), QStringLiteral("Ctrl+O"),
            [w] { w->_mnuOpenDepthmap_Action(); });
    AddItem(file, QStringLiteral("mnuSaveDepthMap"), QStringLiteral("Save Depthmap"), QStringLiteral("Ctrl+S"),
            [w] { w->_mnuSaveDepthMap_Action(); });
    MenuBarBuilder::AddSeparator(file)->setObjectName(QStringLiteral("UntitledSeparator"));
    AddItem(file, QStringLiteral("mnuUseDepthmap"), QStringLiteral("Use Depthmap"), QStringLiteral("Ctrl+W"),
            [w] { w->_mnuUseDepthmap_Action(); });

    QMenu *help = MenuBarBuilder::AddMenu(bar, QStringLiteral("HelpMenu"), QStringLiteral("&Help"));
    AddItem(help, QStringLiteral("mnuDepthMapHelp"), QStringLiteral("Open Help in Browser"), {},
            [w] { w->_mnuDepthMapHelp_Action(); });

    // Hands the window a hook for when a menu is about to open, so that it can refresh its items
    // at that moment.
    MenuBarBuilder::OnAboutToShow(bar, [w] { w->Event_EnableMenuItems(); });
}
