/*
 * Works out display sizes, slider positions and print resolutions for the card dialogs as plain
 * arithmetic without widgets. The four fits shrink a size through Step, which truncates each time,
 * so the result depends on the number of steps and not on one exact ratio.
 */
#include "CardFitting.h"

#include <QString>

#include <algorithm>

namespace {

/// One reduction step of both sides by `factor`, truncated, no side below 1.
QSize Step(QSize size, double factor)
{
    return {std::max(1, int(size.width() * factor)), std::max(1, int(size.height() * factor))};
}

// True once either side is down to 1 or less; the two offset fits stop there.
bool AtLeastOne(QSize size)
{
    return size.width() <= 1 || size.height() <= 1;
}

} // namespace

CardPreviewFit FitCardPreview(QSize card, QSizeF canvas)
{
    CardPreviewFit fit;
    // Stretching needs a canvas that exceeds the card in neither direction; equal sizes count as
    // stretched too.
    if (!(canvas.width() > card.width() || canvas.height() > card.height())) {
        fit.fillsCanvas = true;
        return fit;
    }
    QSize size = card;
    // A card of 410 x 300 on a canvas of 390 x 310 takes one step to 389 x 285. Truncation shrinks
    // any side above 1, so the loop ends at 1 x 1 at the latest.
    while (!(canvas.width() > size.width() && canvas.height() > size.height()) && size != QSize(1, 1))
        size = Step(size, 0.95);
    fit.size = size;
    return fit;
}

SourcePreviewFit FitSourcePreview(QSize picture, QSizeF area)
{
    SourcePreviewFit fit;
    if (!(area.width() > picture.width() || area.height() > picture.height())) {
        fit.fillsArea = true;
        return fit;
    }
    QSize size = picture;
    while (!(size.width() < area.width() && size.height() < area.height()) && size != QSize(1, 1))
        size = Step(size, 0.95);
    fit.size = size;
    return fit;
}

QSize OffsetCanvasSize(QSize box)
{
    QSize size = box;
    while ((size.width() > 198 || size.height() > 230) && !AtLeastOne(size))
        size = Step(size, 0.98);
    return size;
}

QSize OffsetPreviewSize(QSize picture, QSize canvas)
{
    QSize size = picture;
    // Stops as soon as one side fits, so the other may still overhang the canvas.
    while (!(size.height() <= canvas.height() || size.width() <= canvas.width()) && !AtLeastOne(size))
        size = Step(size, 0.98);
    return size;
}

int OffsetSliderValue(int maximum, qint64 percent)
{
    return int(double(maximum) * (double(percent) / 100.0));
}

int OffsetPercent(int value, int maximum)
{
    if (maximum <= 0)
        return 0;
    return int(double(value) / double(maximum) * 100.0);
}

int AlignmentScale(int pictureSide, int canvasSide)
{
    return std::max(1, int(double(pictureSide) / double(canvasSide)));
}

QString AlignmentLabel(int value)
{
    return value > 0 ? QStringLiteral("+%1").arg(value) : QString::number(value);
}

qint64 ClampPrintResolution(qint64 resolution)
{
    if (resolution < 72)
        resolution = 72;
    if (resolution > 1200)
        resolution = 1200;
    return resolution;
}
