/*
 * Fills a menu bar with the commands for one source and one destination folder, closing and help,
 * each tied to the caller's handler of the same name.
 */
#include "mbSequentialImages.h"

#include "app_ui/MenuBarBuilder.h"

void mbSequentialImages(QMenuBar *bar, const SequentialImagesHandlers &handlers)
{
    using namespace MenuBarBuilder;
    QMenu *file = AddMenu(bar, QStringLiteral("FileMenu"), QStringLiteral("&File"));
    AddItem(file, QStringLiteral("mnuLocateSource"), QStringLiteral("Locate Source Folder"), {},
            handlers.mnuLocateSource);
    AddItem(file, QStringLiteral("mnuLocateDestFolder"), QStringLiteral("Locate Destination Folder"), {},
            handlers.mnuLocateDestFolder);
    // A separator has no text or handler, so its name is set directly on the returned object.
    AddSeparator(file)->setObjectName(QStringLiteral("UntitledItem1"));
    AddItem(file, QStringLiteral("mnuClose"), QStringLiteral("Close"), QStringLiteral("Ctrl+W"), handlers.mnuClose);
    QMenu *help = AddMenu(bar, QStringLiteral("HelpMenu"), QStringLiteral("&Help"));
    AddItem(help, QStringLiteral("mnuOpenHelp"), QStringLiteral("Open Help"), {}, handlers.mnuOpenHelp);
}
