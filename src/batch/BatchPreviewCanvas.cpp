/*
 * Paints a batch window's preview and has large pictures scaled on the pool between paints. Each
 * paint asks the picture callback afresh and passes the answer to PreviewOf, which may start a
 * scaling. When that finishes, its result is stored and another paint is requested.
 */
#include "BatchPreviewCanvas.h"
#include "app/WorkPool.h"
#include "app_ui/ReportingErrors.h"

#include "app/Module1.h"

#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Pictures up to this many pixels are drawn scaled at once; larger ones are scaled away from the
// window's thread first.
constexpr qint64 kDrawnAtOnce = qint64(1) << 20;

} // namespace

BatchPreviewCanvas::BatchPreviewCanvas(QWidget *parent, const QRect &place) : QWidget(parent)
{
    setGeometry(place);
    setFocusPolicy(Qt::NoFocus);
    connect(&myScaling, &QFutureWatcherBase::finished, this, Reporting([this] {
        // The result is stored under the key it was started for. If the picture has changed
        // meanwhile, the next paint finds a different key and starts scaling the new one.
        myPreview = myScaling.result();
        myPreviewKey = myScalingKey;
        myScalingKey = 0;
        update();
    }));
}

Picture BatchPreviewCanvas::PreviewOf(const Picture &shown)
{
    // 1024 x 1024 is exactly the limit and is drawn directly; 4000 x 3000 goes to the pool.
    // Widening to 64 bits first keeps the product from overflowing.
    if (qint64(shown.width()) * shown.height() <= kDrawnAtOnce)
        return shown;
    if (shown.cacheKey() == myPreviewKey)
        return myPreview;
    // One scaling runs at a time, and repeated paints do not restart it. A watcher that has had no
    // future yet counts as finished.
    if (shown.cacheKey() != myScalingKey && myScaling.isFinished()) {
        myScalingKey = shown.cacheKey();
        // The picture and the size are copied in, so the worker never touches the widget.
        myScaling.setFuture(QtConcurrent::run(&WorkPool(), [shown, size = size()] {
            return shown.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }));
    }
    return myPreview;
}

void BatchPreviewCanvas::paintEvent(QPaintEvent *)
try {
    QPainter g(this);
    const Picture shown = picture ? picture() : Picture();
    if (!shown.isNull()) {
        const Picture preview = PreviewOf(shown);
        // The first large picture has no earlier preview to stand in for it, so the canvas stays
        // white until the scaling is done.
        if (preview.isNull()) {
            g.fillRect(rect(), Qt::white);
            return;
        }
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        g.drawImage(rect(), preview);
        return;
    }
    Module1::Click2LoadSplash(&g, width(), height(), false);
    const Picture sign = mark ? mark() : Picture();
    if (!sign.isNull())
        g.drawImage(QPointF((width() - sign.width()) / 2.0, (height() - sign.height()) / 2.0), sign);
} catch (...) {
    // An exception must not travel through Qt's event delivery, so it ends here.
    ReportCaughtError();
}

void BatchPreviewCanvas::mousePressEvent(QMouseEvent *)
try {
    if (pressed)
        pressed();
} catch (...) {
    ReportCaughtError();
}
