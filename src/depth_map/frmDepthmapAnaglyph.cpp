#include "frmDepthmapAnaglyph.h"

#include "DepthPreview.h"
#include "DepthmapCanvas.h"
#include "mbDepthmap.h"

#include "app/ErrorReport.h"
#include "app/MenuBarBuilder.h"
#include "app/SingleWindow.h"
#include "app/UiServices.h"
#include "picture/SavePicture.h"

#include <QEvent>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>

class frmDepthmapAnaglyph *frmDepthmapAnaglyph()
{
    return SingleWindow<class frmDepthmapAnaglyph>::get([] { return new class frmDepthmapAnaglyph(); });
}

class frmDepthmapAnaglyph *frmDepthmapAnaglyphIfOpen()
{
    return SingleWindow<class frmDepthmapAnaglyph>::current();
}

frmDepthmapAnaglyph::frmDepthmapAnaglyph()
{
    mbDepthmap(menuBar(), this);
    SetContentSize(QSize(783, 663), true);
    CreateControls();
    // Opened in the middle of the screen.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    setWindowTitle(QStringLiteral("Depthmap Anaglyph[*]"));
    Event_EnableMenuItems();
}

void frmDepthmapAnaglyph::forgetWindow()
{
    SingleWindow<class frmDepthmapAnaglyph>::forget(this);
}

bool frmDepthmapAnaglyph::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        ApplyAnchors(static_cast<QResizeEvent *>(event)->size());
    return WorkWindow::eventFilter(watched, event);
}

// ---- The unsaved result and closing ----

void frmDepthmapAnaglyph::setModified(bool value)
{
    setWindowModified(value);
    isDirty = value;
}

bool frmDepthmapAnaglyph::Event_CancelClose(bool appQuitting)
{
    WorkWindow::Event_CancelClose(appQuitting);
    if (isDirty)
        return Check4Save();
    return false;
}

bool frmDepthmapAnaglyph::Check4Save()
{
    if (!Modified())
        return false;
    const QString save = QStringLiteral("Save Anaglyph");
    // Closing the question without a button answers "Cancel", so the result is never dropped unasked.
    switch (Ui().question(this, save, save, QStringLiteral("Discard Anaglyph"), QStringLiteral("Cancel"), 3)) {
    case UiServices::Answer::Action:
        // A save that fails keeps the window: closing on it would lose the result the user meant to keep.
        try {
            return !Module1::mSavePicture(pImage, 100, OriginalFilename);
        } catch (const std::exception &error) {
            ShowErrorReport(error);
            return true;
        }
    case UiServices::Answer::Alternate:
        return false;
    case UiServices::Answer::Cancel:
        break;
    }
    return true;
}

bool frmDepthmapAnaglyph::_mnuDualImageClose_Action()
{
    close();
    return false;
}

// ---- Menus ----

void frmDepthmapAnaglyph::Event_EnableMenuItems()
{
    for (const char *name : {"FileSavePicture", "mnuPrint"})
        if (QAction *item = MenuBarBuilder::Item(menuBar(), QLatin1String(name)))
            item->setEnabled(!pImage.isNull());
}

// ---- Previews ----

void frmDepthmapAnaglyph::Canvas1_Paint(QPainter &g)
{
    PaintDepthPreview(g, Canvas1->size(), pDepth, EmptyPreview::ClickToLoad);
}

void frmDepthmapAnaglyph::Canvas2_Paint(QPainter &g)
{
    PaintDepthPreview(g, Canvas2->size(), pSource, EmptyPreview::ClickToLoad);
}

void frmDepthmapAnaglyph::Canvas3_Paint(QPainter &g)
{
    PaintDepthPreview(g, Canvas3->size(), pImage, EmptyPreview::White);
}
