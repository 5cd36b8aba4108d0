/*
 * Builds menus whose entries are found again by object name rather than by caption. AddMenu and
 * AddItem set the names that Item searches for under the bar.
 */
#include "MenuBarBuilder.h"

#include "ReportingErrors.h"

#include <QAction>

namespace MenuBarBuilder {

QMenu *AddMenu(QMenuBar *bar, const QString &name, const QString &caption)
{
    QMenu *menu = bar->addMenu(caption);
    menu->setObjectName(name);
    // The menu's own action carries the name too, so Item can find a whole menu as well as an
    // entry.
    menu->menuAction()->setObjectName(name);
    return menu;
}

QAction *AddItem(QMenu *menu, const QString &name, const QString &caption, const QString &shortcut,
                 std::function<void()> handler)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    if (!shortcut.isEmpty()) {
        action->setShortcut(QKeySequence(shortcut));
        action->setShortcutContext(Qt::WindowShortcut);
    }
    if (handler)
        QObject::connect(action, &QAction::triggered, menu, Reporting([handler = std::move(handler)] { handler(); }));
    return action;
}

QAction *AddSeparator(QMenu *menu)
{
    return menu->addSeparator();
}

QAction *Item(const QMenuBar *bar, const QString &name)
{
    return bar->findChild<QAction *>(name);
}

void OnAboutToShow(QMenuBar *bar, std::function<void()> enable)
{
    // Connects only the menus that exist now, submenus included, so it must be called after the
    // last one is added.
    for (QMenu *menu : bar->findChildren<QMenu *>())
        QObject::connect(menu, &QMenu::aboutToShow, bar, Reporting(enable));
}

} // namespace MenuBarBuilder
