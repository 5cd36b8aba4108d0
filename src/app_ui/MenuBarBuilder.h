#pragma once

#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QString>

#include <functional>

/// @brief Small helpers that every menu bar builder uses, so that every item is a QAction whose
///        objectName is the item's name and whose enabling is recomputed the same way everywhere.
namespace MenuBarBuilder {

QMenu *AddMenu(QMenuBar *bar, const QString &name, const QString &caption);

/// Adds an item; `shortcut` uses Qt's text form ("Ctrl+S"), empty for none.
QAction *AddItem(QMenu *menu, const QString &name, const QString &caption, const QString &shortcut,
                 std::function<void()> handler);

QAction *AddSeparator(QMenu *menu);

/// The item named `name` anywhere in `bar`, or nullptr.
QAction *Item(const QMenuBar *bar, const QString &name);

/// Runs `enable` before any menu of `bar` opens. Qt has no event that runs before a shortcut fires,
/// so a window also calls its enabling after every change of the state its rules read.
void OnAboutToShow(QMenuBar *bar, std::function<void()> enable);

} // namespace MenuBarBuilder
