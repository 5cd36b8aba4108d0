/*
 * Gives work windows a common close sequence, content sizing and a File menu. A close first asks
 * Event_CancelClose; if that allows it, the window is forgotten and Event_Close runs the shared
 * after-close action. CloseAllForQuit drives the same sequence for the visible windows, with
 * gQuitting telling it that the application is ending.
 */
#include "WorkWindow.h"

#include "MenuBarBuilder.h"
#include "ReportingErrors.h"
#include "app/Module1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPointer>

namespace {

std::function<void()> &AfterClose()
{
    static std::function<void()> afterClose;
    return afterClose;
}

bool gQuitting = false;

} // namespace

WorkWindow::WorkWindow(QWidget *parent) : QMainWindow(parent)
{
    setMenuBar(new QMenuBar(this));
}

void WorkWindow::SetAfterClose(std::function<void()> afterClose)
{
    AfterClose() = std::move(afterClose);
}

bool WorkWindow::CloseAllForQuit()
{
    gQuitting = true;
    // Guarded pointers, because closing one window may delete others in the list.
    QList<QPointer<WorkWindow>> windows;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<WorkWindow *>(widget); window && window->isVisible())
            windows << window;
    for (const QPointer<WorkWindow> &window : windows) {
        // The first window that refuses stops the quit; those closed before it stay closed.
        if (window && !window->close()) {
            gQuitting = false;
            return false;
        }
    }
    gQuitting = false;
    return true;
}

bool WorkWindow::IsQuitting()
{
    return gQuitting;
}

bool WorkWindow::Event_CancelClose(bool appQuitting)
{
    // Kept for Event_Close, which skips the after-close action during a quit.
    Module1::gAppIsQuitting = appQuitting;
    return false;
}

void WorkWindow::Event_Close()
{
    if (!Module1::gAppIsQuitting && AfterClose())
        AfterClose()();
}

void WorkWindow::SetContentSize(QSize content, bool resizable)
{
    QWidget *central = centralWidget();
    if (!central) {
        central = new QWidget(this);
        setCentralWidget(central);
    }
    // The menu bar takes its height from the window, so it is added: content of 400 x 300 under a
    // menu 22 high needs a window of 400 x 322.
    const int menuHeight = menuBar() ? menuBar()->sizeHint().height() : 0;
    const QSize whole(content.width(), content.height() + menuHeight);
    if (resizable) {
        central->setMinimumSize(0, 0);
        resize(whole);
    } else {
        central->setFixedSize(content);
        setFixedSize(whole);
    }
}

void WorkWindow::HideCloseButton()
{
    // Leaves out the close button hint; close() called from code still works.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
}

void WorkWindow::AddFileCloseMenu()
{
    QMenu *file = MenuBarBuilder::AddMenu(menuBar(), QStringLiteral("FileMenu"), QStringLiteral("&File"));
    MenuBarBuilder::AddItem(file, QStringLiteral("mnuClose"), QStringLiteral("Close"), QStringLiteral("Ctrl+W"),
                            [this] { close(); });
}

void WorkWindow::closeEvent(QCloseEvent *event)
{
    // A close request that fails keeps the window open, with its work; once it has closed, what follows
    // the close may fail without bringing it back.
    event->ignore();
    // An error counts as a cancel, through the fallback value true.
    if (ReportingErrors([this] { return Event_CancelClose(IsQuitting()); }, true))
        return;
    event->accept();
    // Comes before Event_Close, so that the after-close action no longer finds this window
    // registered as open.
    forgetWindow();
    ReportingErrors([this] { Event_Close(); });
}
