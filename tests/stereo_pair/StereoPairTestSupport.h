#pragma once

#include "app/MenuBarBuilder.h"
#include "stereo_pair/frmDualImages.h"

#include <QCoreApplication>
#include <QMenuBar>
#include <QTest>

/// Chooses a menu item as the user does: enabling first, then the item, which does nothing when off.
inline void Choose(class frmDualImages *w, const char *name)
{
    w->Event_EnableMenuItems();
    QAction *item = MenuBarBuilder::Item(w->menuBar(), QLatin1String(name));
    QVERIFY2(item, name);
    item->trigger();
}

/// Closes the window a test leaves open, dropping its unsaved result, and lets it go before the next
/// test.
inline void CloseDualImages()
{
    if (class frmDualImages *w = frmDualImagesIfOpen()) {
        w->isDirty = false;
        w->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
