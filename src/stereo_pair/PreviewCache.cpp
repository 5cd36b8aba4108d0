/*
 * Paints from a scaled picture that is remade only when the source's key or the target size has
 * changed since the last paint.
 */
#include "PreviewCache.h"

#include "PreviewRule.h"

#include <QPainter>

void PreviewCache::Paint(QPainter &g, const QSize &canvas, const Picture &picture)
{
    const PreviewPlacement placement = PreviewRule(canvas.width(), canvas.height(), picture.width(), picture.height());
    const QSize target = placement.stretch ? canvas : QSize(placement.width, placement.height);
    if (myScaled.isNull() || myKey != picture.cacheKey() || myTarget != target) {
        // The old scaled picture is released first, so the two need not be in memory together.
        myScaled = Picture();
        myScaled = picture.size() == target ? picture
                                            : picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        myKey = picture.cacheKey();
        myTarget = target;
    }
    // A stretched picture covers the whole canvas, so no white is laid under it.
    if (placement.stretch) {
        g.drawImage(QPoint(0, 0), myScaled);
        return;
    }
    g.fillRect(QRect(QPoint(0, 0), canvas), Qt::white);
    g.drawImage(QPointF(placement.x, placement.y), myScaled);
}
