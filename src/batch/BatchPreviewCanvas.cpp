#include "BatchPreviewCanvas.h"

#include "app/Module1.h"

#include <QPainter>

BatchPreviewCanvas::BatchPreviewCanvas(QWidget *parent, const QRect &place) : QWidget(parent)
{
    setGeometry(place);
    setFocusPolicy(Qt::NoFocus);
}

void BatchPreviewCanvas::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    const Picture shown = picture ? picture() : Picture();
    if (!shown.isNull()) {
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        g.drawImage(rect(), shown);
        return;
    }
    Module1::Click2LoadSplash(&g, width(), height(), false);
    const Picture sign = mark ? mark() : Picture();
    if (!sign.isNull())
        g.drawImage(QPointF((width() - sign.width()) / 2.0, (height() - sign.height()) / 2.0), sign);
}

void BatchPreviewCanvas::mousePressEvent(QMouseEvent *)
{
    if (pressed)
        pressed();
}
