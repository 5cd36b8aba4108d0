/*
 * Fills a menu bar with a File and a Help menu, tying each item to one handler from the caller's
 * struct.
 */
#include "mbDualSequential.h"

#include "app_ui/MenuBarBuilder.h"

void mbDualSequential(QMenuBar *bar, const DualSequentialHandlers &handlers)
{
    using namespace MenuBarBuilder;
    QMenu *file = AddMenu(bar, QStringLiteral("FileMenu"), QStringLiteral("&File"));
    // The first string is the item's name and the second the text shown, so code that looks an
    // item up by name depends on the first.
    AddItem(file, QStringLiteral("mnuOpenLeftSource"), QStringLiteral("Locate Left Source Folder"), {},
            handlers.mnuOpenLeftSource);
    AddItem(file, QStringLiteral("mnuLocateRightSource"), QStringLiteral("Locate Right Source Folder"), {},
            handlers.mnuLocateRightSource);
    AddItem(file, QStringLiteral("mnuLocateDest"), QStringLiteral("Locate Destination Folder"), {},
            handlers.mnuLocateDest);
    AddSeparator(file)->setObjectName(QStringLiteral("UntitledSeparator"));
    // The one item with a shortcut; the others pass an empty one.
    AddItem(file, QStringLiteral("mnuClosw"), QStringLiteral("Close"), QStringLiteral("Ctrl+W"), handlers.mnuClosw);
    QMenu *help = AddMenu(bar, QStringLiteral("HelpMenu"), QStringLiteral("&Help"));
    AddItem(help, QStringLiteral("mnuOpenHelp"), QStringLiteral("Open Help"), {}, handlers.mnuOpenHelp);
}
