/*
 * Forwards Qt's paint, mouse and drop events to the handlers a window has set, and does nothing
 * for a handler left empty. The event handlers catch whatever is thrown and report it, since no
 * exception may pass into Qt. A press decides through myPressClaimed whether its release is passed
 * on.
 */
#include "WindowCanvas.h"

#include "ReportingErrors.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

WindowCanvas::WindowCanvas(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void WindowCanvas::AcceptFileDrops()
{
    setAcceptDrops(true);
}

QString WindowCanvas::DroppedFile(const QMimeData &data)
{
    const QList<QUrl> urls = data.urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return {};
    return urls.first().toLocalFile();
}

bool WindowCanvas::TakesDrag(const QString &) const
{
    return true;
}

void WindowCanvas::paintEvent(QPaintEvent *)
try {
    if (!Paint)
        return;
    QPainter g(this);
    Paint(g);
} catch (...) {
    ReportCaughtError();
}

void WindowCanvas::mousePressEvent(QMouseEvent *event)
try {
    const QPoint at = event->position().toPoint();
    // With no handler, or one that returns false, the press is ignored and Qt offers it to the
    // parent widget.
    myPressClaimed = MouseDown && MouseDown(at.x(), at.y());
    event->setAccepted(myPressClaimed);
} catch (...) {
    ReportCaughtError();
}

void WindowCanvas::mouseReleaseEvent(QMouseEvent *event)
try {
    if (!myPressClaimed)
        return;
    // Cleared before the handler runs, so a MouseUp that throws or opens a dialog leaves no stale
    // claim.
    myPressClaimed = false;
    if (MouseUp) {
        const QPoint at = event->position().toPoint();
        MouseUp(at.x(), at.y());
    }
} catch (...) {
    ReportCaughtError();
}

void WindowCanvas::dragEnterEvent(QDragEnterEvent *event)
try {
    // A drag is only offered to a canvas that takes drops; the check keeps one sent by hand out too.
    if (DropObject && acceptDrops() && event->mimeData()->hasUrls() && TakesDrag(DroppedFile(*event->mimeData())))
        event->acceptProposedAction();
} catch (...) {
    ReportCaughtError();
}

void WindowCanvas::dropEvent(QDropEvent *event)
try {
    if (!DropObject || !acceptDrops())
        return;
    // Accepted before the handler runs, so the drop counts as taken even if the handler throws.
    event->acceptProposedAction();
    DropObject(DroppedFile(*event->mimeData()));
} catch (...) {
    ReportCaughtError();
}
