/*
 * Computes boxes, scaled points, masks and overlays from lists of polygons whose coordinates lie
 * flat in one vector. The box functions read one axis at a time through Extreme. Mask and Overlay
 * both draw through PaintSelections, so the tinted area on screen and the converted area cover the
 * same pixels for the same points. Coordinates stay 64-bit and unbounded until DrawingPolygon
 * clamps them or CropBox refuses them.
 */
#include "SelectionClass.h"

#include "app/Exceptions.h"
#include "picture/PixelRows.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace {

// Steps by two from `first`, so 1 visits the x values and 2 the y values. `start` takes part in
// the comparison: it is the result for a polygon without vertices, and it also bounds the result
// otherwise.
qint64 Extreme(const std::vector<qint64> &points, size_t first, qint64 start, bool largest)
{
    qint64 result = start;
    for (size_t i = first; i < points.size(); i += 2)
        result = largest ? std::max(result, points[i]) : std::min(result, points[i]);
    return result;
}

/// Far enough outside any picture that drawing is unchanged, near enough to stay an int after translation.
constexpr qint64 kDrawLimit = 1 << 24;

QPolygon DrawingPolygon(const SelectionClass &selection)
{
    QPolygon polygon;
    polygon.reserve(int(selection.VertexCount()));
    // Starts behind the placeholder and takes whole pairs only. A polygon without vertices comes
    // out empty, and PaintSelections skips it.
    for (size_t i = 1; i + 1 < selection.PolyPoints.size(); i += 2)
        polygon << QPoint(int(std::clamp(selection.PolyPoints[i], -kDrawLimit, kDrawLimit)),
                          int(std::clamp(selection.PolyPoints[i + 1], -kDrawLimit, kDrawLimit)));
    return polygon;
}

/// Paints the polygons in list order. A polygon covers its fill and its one-pixel outline, for the
/// overlay and the convert mask alike: so the whole-picture rectangle, whose corners are the last row
/// and column, converts those too, and a subtracting polygon clears its outline as well as its inside.
void PaintSelections(QPainter &g, const Selections &selections, const QColor &addFill, const QColor &addOutline,
                     const QColor &clear)
{
    // Smoothed edges would put grey pixels into the mask, which is meant to hold black and white
    // only.
    g.setRenderHint(QPainter::Antialiasing, false);
    for (const SelectionClass &selection : selections) {
        const QPolygon polygon = DrawingPolygon(selection);
        if (polygon.isEmpty())
            continue;
        const QColor fill = selection.AddtoSelection ? addFill : clear;
        const QColor outline = selection.AddtoSelection ? addOutline : clear;
        g.setPen(Qt::NoPen);
        g.setBrush(fill);
        g.drawPolygon(polygon);
        // The outline is drawn after the fill, so its colour stands where the two overlap; in the
        // overlay the solid edge replaces the tint.
        QPen pen(outline);
        pen.setWidth(1);
        g.setPen(pen);
        g.setBrush(Qt::NoBrush);
        // A single vertex has no edge to draw, so it is painted as one pixel.
        if (polygon.size() == 1)
            g.drawPoint(polygon.first());
        else
            g.drawPolygon(polygon);
    }
}

} // namespace

qint64 SelectionClass::MaxX() const
{
    return Extreme(PolyPoints, 1, -99999, true);
}

qint64 SelectionClass::MaxY() const
{
    return Extreme(PolyPoints, 2, -99999, true);
}

qint64 SelectionClass::MinX() const
{
    return Extreme(PolyPoints, 1, 99999, false);
}

qint64 SelectionClass::MinY() const
{
    return Extreme(PolyPoints, 2, 99999, false);
}

namespace SelectionModel {

Box BoundingBox(const Selections &selections)
{
    // The box's starting values count as well: a polygon reaching from x -20 to -5 gives minx -20
    // but maxx 0.
    Box box;
    for (const SelectionClass &selection : selections) {
        box.minx = Extreme(selection.PolyPoints, 1, box.minx, false);
        box.maxx = Extreme(selection.PolyPoints, 1, box.maxx, true);
        box.miny = Extreme(selection.PolyPoints, 2, box.miny, false);
        box.maxy = Extreme(selection.PolyPoints, 2, box.maxy, true);
    }
    return box;
}

bool HasValidSelection(const Selections &selections)
{
    if (selections.empty())
        return false;
    // Several polygons count as usable without a look at their points.
    if (selections.size() > 1)
        return true;
    const std::vector<qint64> &points = selections.front().PolyPoints;
    if (points.size() < 3)
        return false;
    double sum = 0.0;
    for (size_t i = 1; i < points.size(); i += 2)
        sum += double(points[i]);
    // The size less the placeholder, halved, is the vertex count. Columns 10, 10, 40 have the mean
    // 20, which differs from 10, so the polygon is usable; 10, 10, 10 is a vertical line and is
    // not.
    const double mean = sum / (double(points.size() - 1) / 2.0);
    return mean != double(points[1]);
}

void Move(Selections &selections, qint64 dx, qint64 dy)
{
    for (SelectionClass &selection : selections)
        for (size_t i = 1; i < selection.PolyPoints.size(); ++i)
            selection.PolyPoints[i] += (i % 2 == 1) ? dx : dy;
}

SelectionClass WholePicture(QSize size, bool add)
{
    SelectionClass rectangle;
    // Corners are pixel positions, not sizes: a 640 x 480 picture ends at (639, 479).
    const qint64 right = size.width() - 1;
    const qint64 bottom = size.height() - 1;
    rectangle.Append(0, 0);
    rectangle.Append(0, bottom);
    rectangle.Append(right, bottom);
    rectangle.Append(right, 0);
    rectangle.AddtoSelection = add;
    return rectangle;
}

qint64 ScaleToFullSize(qint64 value, int row)
{
    switch (row) {
    case 1:
        // 1.33, not the 1.333 the shown picture is reduced by: column 300 reaches 399.
        return qint64(std::trunc(double(value) * 1.33));
    case 2:
        return value * 2;
    case 3:
        return value * 3;
    case 4:
        return value * 4;
    // Row 0 shows the picture at full size, so its points need no change; unknown rows are treated
    // alike.
    default:
        return value;
    }
}

void ScaleToFullSize(Selections &selections, int row)
{
    for (SelectionClass &selection : selections)
        for (qint64 &value : selection.PolyPoints)
            value = ScaleToFullSize(value, row);
}

std::optional<QRect> CropBox(const Selections &selections)
{
    // An empty list keeps these values, so the width becomes -199998 and the size check below
    // returns nothing.
    qint64 minX = 99999, minY = 99999, maxX = -99999, maxY = -99999;
    for (const SelectionClass &selection : selections) {
        minX = std::min(minX, selection.MinX());
        minY = std::min(minY, selection.MinY());
        maxX = std::max(maxX, selection.MaxX());
        maxY = std::max(maxY, selection.MaxY());
    }
    // With the largest column left out, vertices at x 10 and 50 give a width of 40, columns 10 to
    // 49.
    const qint64 width = maxX - minX;
    const qint64 height = maxY - minY;
    if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide)
        return std::nullopt;
    // The size is already bounded here, so limiting the corner makes all four numbers fit the int
    // casts below.
    if (std::abs(minX) > kDrawLimit || std::abs(minY) > kDrawLimit)
        return std::nullopt;
    return QRect(int(minX), int(minY), int(width), int(height));
}

Picture Mask(const Selections &selections, const QRect &area)
{
    Picture mask = NewPictureToOverwrite(area.width(), area.height());
    // bits() may detach the picture from shared memory, so it is called once, before the bands
    // start to use the pointer.
    uchar *bits = mask.bits();
    const qsizetype stride = mask.bytesPerLine();
    // Bands of rows are painted side by side, each through its own image over its part of the memory.
    ForEachBand(area.height(), area.width(), [&](int first, int end) {
        QImage band(bits + first * stride, area.width(), end - first, stride, mask.format());
        // Each band clears its own rows before painting, so the mask needs no earlier fill.
        band.fill(Qt::white);
        QPainter g(&band);
        // The band's first row is part of the shift: with area top 100 and first 64, picture row
        // 170 lands in row 6 of the band.
        g.translate(-area.left(), -(area.top() + first));
        PaintSelections(g, selections, Qt::black, Qt::black, Qt::white);
    });
    return mask;
}

Picture Overlay(const Selections &selections, const QRect &area)
{
    Picture overlay = NewAlphaPicture(area.width(), area.height());
    QPainter g(&overlay);
    // Each polygon replaces what lies under it, so a later one wins and overlaps do not darken.
    g.setCompositionMode(QPainter::CompositionMode_Source);
    g.translate(-area.topLeft());
    // Transparent erases here only because the Source mode replaces pixels; under ordinary
    // blending a subtracting polygon would leave the tint untouched.
    PaintSelections(g, selections, QColor(0x00, 0xFF, 0x20, 51), QColor(0x00, 0xFF, 0x20), Qt::transparent);
    return overlay;
}

} // namespace SelectionModel
