/*
 * Builds the "Dual Images" window, paints its three previews, and turns events on the content area
 * and the offset labels into layout and handler calls. The two sides live in pLeft and pRight and
 * the result in pImage; a paint handler draws whatever its variable holds at that moment. Edits
 * that go through PicturesChanged update the menus and the side previews first and then convert.
 * The constructor opens a waiting document last, when controls, timer and menus exist.
 */
#include "frmDualImages.h"

#include "DualImageLimits.h"
#include "PreviewCanvas.h"
#include "app_ui/ReportingErrors.h"
#include "mbDualImage.h"

#include "app/Module1.h"
#include "app_ui/MenuBarBuilder.h"
#include "app_ui/SingleWindow.h"
#include "picture_ui/SavePicture.h"
#include "picture_ui/frmViewFullScreen.h"

#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

/// The one-pixel black frame every preview ends with.
void DrawFrame(QPainter &g, const QSize &size)
{
    g.setPen(QColor(0, 0, 0));
    // A brush still set from the earlier painting would fill the rectangle and cover the preview.
    g.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel beyond the given width and height, hence the minus 1:
    // on a 320 by 240 canvas the last lines fall on column 319 and row 239, just inside the edge.
    g.drawRect(0, 0, size.width() - 1, size.height() - 1);
}

} // namespace

// The function bears the class's name and hides it, so the type has to be written with the word
// class.
class frmDualImages *frmDualImages()
{
    return SingleWindow<class frmDualImages>::get([] { return new class frmDualImages(); });
}

class frmDualImages *frmDualImagesIfOpen()
{
    return SingleWindow<class frmDualImages>::current();
}

frmDualImages::frmDualImages() : DocumentWindow(QStringLiteral("Anaglyph"))
{
    mbDualImage(menuBar(), this);
    // The layout's coordinates are written for this size, and ApplyAnchors measures growth from
    // the same 840 by 582.
    SetContentSize(QSize(840, 582), true);
    CreateControls();
    // Opened in the middle of the screen.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    setWindowTitle(QStringLiteral("Dual Images[*]"));
    Event_EnableMenuItems();
    OpenHandedDocument();
}

void frmDualImages::forgetWindow()
{
    // A conversion still waiting out its 100 ms must not start for a window that is being given
    // up.
    pendingConvertTimer->stop();
    SingleWindow<class frmDualImages>::forget(this);
}

// ---- Lifecycle and the unsaved result ----

bool frmDualImages::SaveDocument()
{
    return Module1::mSavePicture(pImage, CompressionQuality, QStringLiteral("New Anaglyph Image"));
}

void frmDualImages::OpenHandedDocument()
{
    if (Module1::gFolderItem.isEmpty())
        return;
    const QString file = Module1::gFolderItem;
    // Cleared before the save question, so a call arriving meanwhile does not find the same file
    // again. If Check4Save returns true the document is dropped, not kept for later.
    Module1::gFolderItem.clear();
    if (!Check4Save())
        OpenMyMPOFile(file);
}

void frmDualImages::SetTitleFromFile(const QString &file)
{
    // Qt reads "[*]" as the place of the unsaved mark; one in the file's name is doubled to stay text.
    QString name = QFileInfo(file).fileName();
    // A file named "a[*]b.mpo" becomes "a[*][*]b.mpo" here, which Qt shows as "a[*]b.mpo".
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(QStringLiteral("Dual Images - ") + name + QStringLiteral("[*]"));
}

// ---- Previews ----

void frmDualImages::RefreshNow(PreviewCanvas *canvas)
{
    // repaint draws before it returns, while update would wait for the event loop; Convert relies
    // on this to show the placeholder before the long work begins.
    canvas->repaint();
}

void frmDualImages::ShowPictures()
{
    Event_EnableMenuItems();
    RefreshNow(leftPictureCanvas);
    RefreshNow(rightPictureCanvas);
}

void frmDualImages::PicturesChanged()
{
    ShowPictures();
    // False leaves two pictures of different sizes as they are; they convert with the size warning
    // showing.
    Convert(false);
}

void frmDualImages::PaintSide(QPainter &g, PreviewCanvas *canvas, const Picture &picture, PreviewCache &cache)
{
    const QSize size = canvas->size();
    if (picture.isNull())
        Module1::Click2LoadSplash(&g, size.width(), size.height(), true);
    else
        cache.Paint(g, size, picture);
    // Drawn last, so that neither the picture nor the splash can cover it.
    DrawFrame(g, size);
}

void frmDualImages::OnLeftCanvasPaint(QPainter &g)
{
    PaintSide(g, leftPictureCanvas, pLeft, myLeftPreview);
}

void frmDualImages::OnRightCanvasPaint(QPainter &g)
{
    PaintSide(g, rightPictureCanvas, pRight, myRightPreview);
}

void frmDualImages::OnConvertedCanvasPaint(QPainter &g)
{
    const QSize size = convertedPictureCanvas->size();
    // The result is null before the first conversion, and also while a pair that is not large
    // converts, because Convert drops the old one first. A repaint at that moment gives plain
    // white.
    if (pImage.isNull())
        g.fillRect(QRect(QPoint(0, 0), size), QColor(0xFF, 0xFF, 0xFF));
    else
        myResultPreview.Paint(g, size, pImage);
    DrawFrame(g, size);
}

bool frmDualImages::OnConvertedCanvasMouseDown(int, int)
{
    return true;
}

void frmDualImages::OnConvertedCanvasMouseUp(int, int)
{
    // Going through the button gives the preview the same lock: while a large pair converts the
    // button is disabled and a click here does nothing.
    if (fullScreenButton->isEnabled())
        fullScreenButton->click();
}

void frmDualImages::OnFullScreenClicked()
{
    // The button can be enabled before any result exists (a conversion that found a picture missing).
    if (pImage.isNull())
        return;
    // The picture is handed over in this shared variable, so it is set before the call that opens
    // the view.
    Module1::pFullScreen = pImage;
    frmViewFullScreen();
}

bool frmDualImages::eventFilter(QObject *watched, QEvent *event)
try {
    // The content area is watched rather than the window, so the size excludes the menu bar. The
    // event still goes on to the base class below.
    if (watched == centralWidget() && event->type() == QEvent::Resize) {
        ApplyAnchors(static_cast<QResizeEvent *>(event)->size());
    } else if (watched == horizontalOffsetLabel || watched == verticalOffsetLabel) {
        // A locked label (a large pair waiting for its conversion) takes no clicks.
        if (!static_cast<QWidget *>(watched)->isEnabled())
            return false;
        const bool horizontal = watched == horizontalOffsetLabel;
        if (event->type() == QEvent::MouseButtonPress) {
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            return horizontal ? OnHorizontalOffsetLabelMouseDown(at.x(), at.y())
                              : OnVerticalOffsetLabelMouseDown(at.x(), at.y());
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            if (horizontal)
                OnHorizontalOffsetLabelMouseUp(at.x(), at.y());
            else
                OnVerticalOffsetLabelMouseUp(at.x(), at.y());
            return true;
        }
    }
    return WorkWindow::eventFilter(watched, event);
} catch (...) {
    // Qt does not support exceptions passing through its event delivery, so the error ends here
    // and the event counts as handled.
    ReportCaughtError();
    return true;
}

// ---- Menus ----

void frmDualImages::Event_EnableMenuItems()
{
    const QMenuBar *bar = menuBar();
    const auto set = [bar](const char *name, bool enabled) {
        // A name that matches no menu item is skipped silently, so a misspelt one merely leaves
        // its item as it was.
        if (QAction *item = MenuBarBuilder::Item(bar, QLatin1String(name)))
            item->setEnabled(enabled);
    };
    set("FileSavePicture", !pImage.isNull());
    set("mnuPrint", !pImage.isNull());
    set("mnuDILeftandRightImages", !pLeft.isNull() && !pRight.isNull());
    set("RotateLeftImagexDegrees", !HasLargeSide(pLeft));
    set("RotateRightImagexDegrees", !HasLargeSide(pRight));
}

bool frmDualImages::_mnuDIHelp_Action()
{
    Module1::OpenThisHelpFile(QStringLiteral("DualImage.htm"));
    return false;
}
