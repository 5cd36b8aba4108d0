#include "WindowCanvas.h"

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
{
    if (!Paint)
        return;
    QPainter g(this);
    Paint(g);
}

void WindowCanvas::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    myPressClaimed = MouseDown && MouseDown(at.x(), at.y());
    event->setAccepted(myPressClaimed);
}

void WindowCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (!myPressClaimed)
        return;
    myPressClaimed = false;
    if (MouseUp) {
        const QPoint at = event->position().toPoint();
        MouseUp(at.x(), at.y());
    }
}

void WindowCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag is only offered to a canvas that takes drops; the check keeps one sent by hand out too.
    if (DropObject && acceptDrops() && event->mimeData()->hasUrls() && TakesDrag(DroppedFile(*event->mimeData())))
        event->acceptProposedAction();
}

void WindowCanvas::dropEvent(QDropEvent *event)
{
    if (!DropObject || !acceptDrops())
        return;
    event->acceptProposedAction();
    DropObject(DroppedFile(*event->mimeData()));
}
