/*
 * Gives work windows their menu bar, sizing and closing sequence. A close runs through closeEvent:
 * Event_CancelClose can refuse it, otherwise forgetWindow and then Event_Close run, and the main
 * form is shown again unless the application is quitting.
 */
#include "WorkWindow.h"

#include "App.h"
#include "MenuBarBuilder.h"
#include "Module1.h"
#include "frmMain.h"

#include <QCloseEvent>
#include <QMenuBar>

WorkWindow::WorkWindow(QWidget *parent) : QMainWindow(parent)
{
    setMenuBar(new QMenuBar(this));
}

bool WorkWindow::Event_CancelClose(bool appQuitting)
{
    // Recorded before the close goes ahead, because Event_Close takes no argument and reads this
    // flag.
    Module1::gAppIsQuitting = appQuitting;
    return false;
}

void WorkWindow::Event_Close()
{
    if (!Module1::gAppIsQuitting)
        frmMain()->Show();
}

void WorkWindow::SetContentSize(QSize content, bool resizable)
{
    QWidget *central = centralWidget();
    if (!central) {
        central = new QWidget(this);
        setCentralWidget(central);
    }
    // The window's size includes the menu bar: content of 400 by 300 under a 22 pixel menu needs a
    // window of 400 by 322.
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
    // Qt hides a visible window when its flags change, so call this before showing it.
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
    if (Event_CancelClose(App::IsQuitting())) {
        event->ignore();
        return;
    }
    event->accept();
    forgetWindow();
    Event_Close();
}
