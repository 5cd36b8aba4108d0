/*
 * Forwards painting, presses and button-free moves to handlers the owner may leave unset, and
 * reports exceptions.
 */
#include "CreatorCanvas.h"

#include "app_ui/ReportingErrors.h"

#include <QMouseEvent>
#include <QPainter>

CreatorCanvas::CreatorCanvas(QWidget *parent) : QWidget(parent)
{
    // Without tracking, Qt sends moves only while a button is held, and those are the ones
    // mouseMoveEvent drops.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // The drawing covers the whole area, so nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CreatorCanvas::paintEvent(QPaintEvent *)
try {
    QPainter g(this);
    if (Paint)
        Paint(g);
} catch (...) {
    // Qt does not support exceptions passing through its event loop, so a handler's error ends
    // here.
    ReportCaughtError();
}

void CreatorCanvas::mouseMoveEvent(QMouseEvent *event)
try {
    if (event->buttons() == Qt::NoButton && MouseMove) {
        const QPoint at = event->position().toPoint();
        MouseMove(at.x(), at.y());
    }
} catch (...) {
    ReportCaughtError();
}

void CreatorCanvas::mousePressEvent(QMouseEvent *event)
try {
    if (MouseDown) {
        const QPoint at = event->position().toPoint();
        MouseDown(at.x(), at.y());
    }
} catch (...) {
    ReportCaughtError();
}
