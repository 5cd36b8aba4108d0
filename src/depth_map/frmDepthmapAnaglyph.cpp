/*
 * Sets up the depth-map conversion window, of which one is kept at a time, and ties its previews
 * and menu items to its pictures. The constructor builds the menu bar, the size and the controls,
 * then sets the menu state. The three paint handlers share one preview routine and differ only in
 * area, picture and empty look.
 */
#include "frmDepthmapAnaglyph.h"

#include "DepthPreview.h"
#include "DepthmapCanvas.h"
#include "app_ui/ReportingErrors.h"
#include "mbDepthmap.h"

#include "app_ui/MenuBarBuilder.h"
#include "app_ui/SingleWindow.h"
#include "picture_ui/SavePicture.h"

#include <QEvent>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>

// The function hides the class of the same name, so the class has to be written with the word
// class in front.
class frmDepthmapAnaglyph *frmDepthmapAnaglyph()
{
    return SingleWindow<class frmDepthmapAnaglyph>::get([] { return new class frmDepthmapAnaglyph(); });
}

class frmDepthmapAnaglyph *frmDepthmapAnaglyphIfOpen()
{
    return SingleWindow<class frmDepthmapAnaglyph>::current();
}

frmDepthmapAnaglyph::frmDepthmapAnaglyph() : DocumentWindow(QStringLiteral("Anaglyph"))
{
    mbDepthmap(menuBar(), this);
    SetContentSize(QSize(783, 663), true);
    CreateControls();
    // Opened in the middle of the screen.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    // Qt shows its modified mark at [*] and leaves the placeholder out while the window is
    // unmodified.
    setWindowTitle(QStringLiteral("Depthmap Anaglyph[*]"));
    // Saving and printing stay disabled as long as pImage is null.
    Event_EnableMenuItems();
}

void frmDepthmapAnaglyph::forgetWindow()
{
    SingleWindow<class frmDepthmapAnaglyph>::forget(this);
}

bool frmDepthmapAnaglyph::eventFilter(QObject *watched, QEvent *event)
try {
    // The anchors follow the content area's size, not that of the whole window. The event still
    // goes on to the base class afterwards.
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        ApplyAnchors(static_cast<QResizeEvent *>(event)->size());
    return WorkWindow::eventFilter(watched, event);
} catch (...) {
    ReportCaughtError();
    // True stops the event, so after an error the watched object does not receive it.
    return true;
}

// ---- The unsaved result and closing ----

bool frmDepthmapAnaglyph::SaveDocument()
{
    return Module1::mSavePicture(pImage, 100, OriginalFilename);
}

// ---- Menus ----

void frmDepthmapAnaglyph::Event_EnableMenuItems()
{
    // The items are found by name, and a null result is skipped. This has to run again whenever
    // pImage changes between null and a picture.
    for (const char *name : {"FileSavePicture", "mnuPrint"})
        if (QAction *item = MenuBarBuilder::Item(menuBar(), QLatin1String(name)))
            item->setEnabled(!pImage.isNull());
}

// ---- Previews ----

void frmDepthmapAnaglyph::OnDepthmapCanvasPaint(QPainter &g)
{
    PaintDepthPreview(g, depthmapCanvas->size(), pDepth, EmptyPreview::ClickToLoad);
}

void frmDepthmapAnaglyph::OnPictureCanvasPaint(QPainter &g)
{
    PaintDepthPreview(g, pictureCanvas->size(), pSource, EmptyPreview::ClickToLoad);
}

void frmDepthmapAnaglyph::OnResultCanvasPaint(QPainter &g)
{
    PaintDepthPreview(g, resultCanvas->size(), pImage, EmptyPreview::White);
}
