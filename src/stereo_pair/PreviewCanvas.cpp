/*
 * Forwards painting, mouse and file-drop events to callbacks, each of which may be unset. A press
 * that the callback claims is remembered, so that its release is reported too.
 */
#include "PreviewCanvas.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

PreviewCanvas::PreviewCanvas(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void PreviewCanvas::AcceptFileDrops()
{
    setAcceptDrops(true);
}

QString PreviewCanvas::DroppedFile(const QMimeData &data)
{
    const QList<QUrl> urls = data.urls();
    // Only the first URL counts; a web link gives an empty string, which dropEvent still passes
    // on.
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return {};
    return urls.first().toLocalFile();
}

void PreviewCanvas::paintEvent(QPaintEvent *)
{
    if (!Paint)
        return;
    QPainter g(this);
    Paint(g);
}

void PreviewCanvas::mousePressEvent(QMouseEvent *event)
{
    // With no callback the press stays unclaimed and, being ignored, goes on to the parent widget.
    myPressClaimed = MouseDown && MouseDown(event->position().toPoint().x(), event->position().toPoint().y());
    event->setAccepted(myPressClaimed);
}

void PreviewCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (!myPressClaimed)
        return;
    // Cleared before the callback runs, so one press reports at most one release.
    myPressClaimed = false;
    if (MouseUp)
        MouseUp(event->position().toPoint().x(), event->position().toPoint().y());
}

void PreviewCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    if (DropObject && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void PreviewCanvas::dropEvent(QDropEvent *event)
{
    if (!DropObject)
        return;
    event->acceptProposedAction();
    DropObject(DroppedFile(*event->mimeData()));
}
