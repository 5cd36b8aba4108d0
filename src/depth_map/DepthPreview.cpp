/*
 * Works out where a picture goes in a preview area and paints it there. PaintDepthPreview first
 * settles the empty cases, then asks FitDepthPreview for either a full stretch or a reduced,
 * centred size. The frame is drawn last, so no content covers it.
 */
#include "DepthPreview.h"

#include "app/Module1.h"

#include <QPainter>

#include <algorithm>

DepthPreviewFit FitDepthPreview(QSize areaSize, QSize pictureSize)
{
    DepthPreviewFit fit;
    const int areaWidth = areaSize.width();
    const int areaHeight = areaSize.height();
    if (pictureSize.width() >= areaWidth && pictureSize.height() >= areaHeight) {
        fit.stretch = true;
        return fit;
    }
    int a = pictureSize.width();
    int d = pictureSize.height();
    // Both sides must be strictly smaller, so a side equal to the area's still shrinks. For 350 x
    // 200 in 320 x 240 the steps give 332 x 190, then 315 x 180, which is placed at (2.5, 30).
    while (!(a < areaWidth && d < areaHeight)) {
        const int nextA = std::max(1, int(a * 0.95));
        const int nextD = std::max(1, int(d * 0.95));
        if (nextA == a && nextD == d)
            break;
        a = nextA;
        d = nextD;
        ++fit.steps;
    }
    fit.width = a;
    fit.height = d;
    fit.x = (double(areaWidth) - a) / 2.0;
    fit.y = (double(areaHeight) - d) / 2.0;
    return fit;
}

void PaintDepthPreview(QPainter &g, QSize size, const Picture &picture, EmptyPreview empty)
{
    if (size.width() <= 0 || size.height() <= 0)
        return;
    if (picture.isNull()) {
        if (empty == EmptyPreview::ClickToLoad)
            Module1::Click2LoadSplash(&g, size.width(), size.height(), true);
        else
            g.fillRect(QRect(QPoint(0, 0), size), QColor(0xFF, 0xFF, 0xFF));
    } else {
        const DepthPreviewFit fit = FitDepthPreview(size, picture.size());
        if (fit.stretch) {
            g.drawImage(QRect(QPoint(0, 0), size), picture);
        } else {
            Picture fitted = NewPicture(fit.width, fit.height);
            {
                // The inner scope ends this painter before the picture it paints on is drawn
                // below.
                QPainter scaler(&fitted);
                scaler.setRenderHint(QPainter::SmoothPixmapTransform);
                scaler.drawImage(QRect(0, 0, fit.width, fit.height), picture);
            }
            g.fillRect(QRect(QPoint(0, 0), size), QColor(0xFF, 0xFF, 0xFF));
            g.drawImage(QPointF(fit.x, fit.y), fitted);
        }
    }
    g.setPen(QColor(0, 0, 0));
    g.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel past the given width and height, so the -1 keeps the
    // right and bottom edges visible.
    g.drawRect(0, 0, size.width() - 1, size.height() - 1);
}
