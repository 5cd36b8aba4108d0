/*
 * Answers the few requests that need no window straight from Qt and turns every dialog request
 * into an exception. The dialog methods go through NoDialogs, which puts what was asked into the
 * exception text, so a message or question can still be read there. The object has no state of its
 * own.
 */
#include "PlainUiServices.h"

#include "Exceptions.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>

namespace {

// Being noreturn, it lets callers that declare a result end without a return statement. The text
// adds the full stop, so "a save dialog" ends as "to show a save dialog."
[[noreturn]] void NoDialogs(const QString &asked)
{
    throw RuntimeException(QStringLiteral("No user interface is installed to show ") + asked + u'.');
}

} // namespace

void PlainUiServices::messageBox(const QString &message, int)
{
    NoDialogs(QStringLiteral("the message \"") + message + u'"');
}

void PlainUiServices::msgBox(const QString &message)
{
    NoDialogs(QStringLiteral("the message \"") + message + u'"');
}

UiServices::Answer PlainUiServices::question(QWidget *, const QString &message, const QString &, const QString &,
                                             const QString &, int)
{
    NoDialogs(QStringLiteral("the question \"") + message + u'"');
}

QString PlainUiServices::openFile(QWidget *, const QStringList &, const QString &, const QString &)
{
    NoDialogs(QStringLiteral("an open dialog"));
}

UiServices::SaveFileResult PlainUiServices::saveFile(QWidget *, const QString &, const QStringList &, const QString &)
{
    NoDialogs(QStringLiteral("a save dialog"));
}

QString PlainUiServices::chooseFolder(QWidget *, const QString &, const QString &)
{
    NoDialogs(QStringLiteral("a folder chooser"));
}

// The colour is left as the caller set it, since the throw comes before any write.
bool PlainUiServices::selectColor(QWidget *, QColor &, const QString &)
{
    NoDialogs(QStringLiteral("a colour picker"));
}

bool PlainUiServices::pageSetup(QWidget *, QPrinter &)
{
    NoDialogs(QStringLiteral("the page setup"));
}

bool PlainUiServices::printDialog(QWidget *, QPrinter &, int &)
{
    NoDialogs(QStringLiteral("the print dialog"));
}

QAction *PlainUiServices::contextMenu(QMenu &, const QPoint &)
{
    NoDialogs(QStringLiteral("a contextual menu"));
}

int PlainUiServices::showModal(QDialog &)
{
    NoDialogs(QStringLiteral("a dialog"));
}

bool PlainUiServices::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

Qt::KeyboardModifiers PlainUiServices::keyboardModifiers()
{
    // Asks the window system for the keys held now; keyboardModifiers() would give the state as of
    // the last events processed.
    return QGuiApplication::queryKeyboardModifiers();
}

QRect PlainUiServices::screenGeometry()
{
    // Null when no screen is connected; the fixed rectangle then still gives callers a size that
    // is not empty.
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}
