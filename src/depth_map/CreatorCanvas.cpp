#include "CreatorCanvas.h"

#include <QMouseEvent>
#include <QPainter>

CreatorCanvas::CreatorCanvas(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // The drawing covers the whole area, so nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CreatorCanvas::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    if (Paint)
        Paint(g);
}

void CreatorCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() == Qt::NoButton && MouseMove) {
        const QPoint at = event->position().toPoint();
        MouseMove(at.x(), at.y());
    }
}

void CreatorCanvas::mousePressEvent(QMouseEvent *event)
{
    if (MouseDown) {
        const QPoint at = event->position().toPoint();
        MouseDown(at.x(), at.y());
    }
}
