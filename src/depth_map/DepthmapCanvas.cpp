/*
 * Turns a widget's paint, mouse and drop events into calls on handlers its owner sets. The answer
 * to a press is kept in myPressClaimed and decides whether the release is passed on.
 */
#include "DepthmapCanvas.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

DepthmapCanvas::DepthmapCanvas(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void DepthmapCanvas::AcceptFileDrops()
{
    setAcceptDrops(true);
}

QString DepthmapCanvas::DroppedFile(const QMimeData &data)
{
    const QList<QUrl> urls = data.urls();
    // Only the first URL counts: if it is a web address the result is empty, even when a local
    // file follows.
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return {};
    return urls.first().toLocalFile();
}

void DepthmapCanvas::paintEvent(QPaintEvent *)
{
    if (!Paint)
        return;
    QPainter g(this);
    Paint(g);
}

void DepthmapCanvas::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    myPressClaimed = MouseDown && MouseDown(at.x(), at.y());
    event->setAccepted(myPressClaimed);
}

void DepthmapCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (!myPressClaimed)
        return;
    // Cleared before the handler runs, so one claimed press gives at most one MouseUp.
    myPressClaimed = false;
    const QPoint at = event->position().toPoint();
    if (MouseUp)
        MouseUp(at.x(), at.y());
}

void DepthmapCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    if (DropObject && acceptDrops() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void DepthmapCanvas::dropEvent(QDropEvent *event)
{
    if (!DropObject || !acceptDrops())
        return;
    event->acceptProposedAction();
    // DropObject is called even when no local file was dropped, so it must cope with an empty
    // name.
    DropObject(DroppedFile(*event->mimeData()));
}
