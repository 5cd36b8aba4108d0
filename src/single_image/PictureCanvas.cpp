/*
 * Passes a widget's paint, mouse and drop events on to handlers set from outside. Each handler is
 * tested before it is called, so an unset one is simply skipped. The event overrides catch every
 * exception and give it to ReportCaughtError, because exceptions must not travel through Qt's
 * event loop.
 */
#include "PictureCanvas.h"

#include "app_ui/ReportingErrors.h"
#include "app_ui/WindowCanvas.h"
#include "picture/DialogFileTypes.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

PictureCanvas::PictureCanvas(QWidget *parent) : QWidget(parent)
{
    // A click on the picture leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(true);
    // Moves without a button drive the line lasso's trailing point.
    setMouseTracking(true);
}

bool PictureCanvas::IsDroppableFile(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool pict = suffix == QLatin1String("pict") || suffix == QLatin1String("pct");
    return pict || FileTypes1::JPEG().Matches(name) || FileTypes1::GIF().Matches(name) ||
           FileTypes1::BMP().Matches(name);
}

void PictureCanvas::paintEvent(QPaintEvent *event)
try {
    if (!Paint)
        return;
    QPainter g(this);
    Paint(g, event->rect());
} catch (...) {
    ReportCaughtError();
}

void PictureCanvas::mousePressEvent(QMouseEvent *event)
try {
    const QPoint at = event->position().toPoint();
    // An unclaimed press is left unaccepted, so Qt offers it to the parent widget.
    event->setAccepted(MouseDown && MouseDown(at.x(), at.y()));
} catch (...) {
    ReportCaughtError();
}

void PictureCanvas::mouseMoveEvent(QMouseEvent *event)
try {
    const QPoint at = event->position().toPoint();
    // Any held button makes the move a drag, not just the left one.
    if (event->buttons() == Qt::NoButton) {
        if (MouseMove)
            MouseMove(at.x(), at.y());
    } else if (MouseDrag) {
        MouseDrag(at.x(), at.y());
    }
} catch (...) {
    ReportCaughtError();
}

void PictureCanvas::dragEnterEvent(QDragEnterEvent *event)
try {
    // Qt delivers the drop only if the drag was accepted here, so this check keeps other kinds of
    // file away from dropEvent.
    if (DropObject && IsDroppableFile(WindowCanvas::DroppedFile(*event->mimeData())))
        event->acceptProposedAction();
} catch (...) {
    ReportCaughtError();
}

void PictureCanvas::dropEvent(QDropEvent *event)
try {
    if (!DropObject)
        return;
    event->acceptProposedAction();
    DropObject(WindowCanvas::DroppedFile(*event->mimeData()));
} catch (...) {
    ReportCaughtError();
}
