#pragma once

#include "support/ScriptedUiServices.h"

#include "app/MenuBarBuilder.h"
#include "app/Module1.h"
#include "picture/Picture.h"
#include "stereo_pair/ValText.h"
#include "stereo_pair/frmDualImages.h"

#include <QDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>

#include <functional>

/// Every pixel names its own place, so a copied or turned region shows exactly where it came from.
inline QRgb CoordinateColour(int x, int y)
{
    return qRgb(x & 0xFF, y & 0xFF, ((x >> 8) & 0x0F) | (((y >> 8) & 0x0F) << 4));
}

inline Picture CoordinatePicture(int width, int height)
{
    Picture picture = NewPicture(width, height);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = CoordinateColour(x, y);
    }
    return picture;
}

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

/// Replaces a field's text by typing, as the user does.
inline void TypeOver(QLineEdit *field, const QString &text)
{
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

/// Hands `value` to a number dialog as the window does, lets `user` act on it while it shows, and gives
/// the whole number the window takes back.
template <class Dialog>
int ValueThroughDialog(ScriptedUiServices *ui, double value, const std::function<void(Dialog &)> &user)
{
    ui->expectModal([&](QDialog &dialog) {
        auto &shown = static_cast<Dialog &>(dialog);
        shown.show();
        user(shown);
        return shown.result();
    });
    Module1::gDouble = value;
    Dialog dialog;
    Ui().showModal(dialog);
    return TruncateToInteger(Module1::gDouble);
}
