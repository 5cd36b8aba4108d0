#pragma once

#include "picture/Picture.h"

#include <QRect>
#include <QSize>

#include <optional>
#include <vector>

/// @brief One polygon of a selection: it adds its area to the selected region or cuts it out.
/// @note PolyPoints keeps the layout polygon drawing takes: element 0 is a placeholder 0, then x1, y1,
///       x2, y2 ...; the polygon closes from its last vertex back to the first. Coordinates are pixels of
///       the shown picture and are never clamped: whoever draws, crops or converts bounds its own work.
class SelectionClass
{
public:
    SelectionClass() = default;

    bool AddtoSelection = false;
    std::vector<qint64> PolyPoints{0};

    /// The number of vertices.
    qint64 VertexCount() const { return qint64(PolyPoints.size() - 1) / 2; }
    void Append(qint64 x, qint64 y)
    {
        PolyPoints.push_back(x);
        PolyPoints.push_back(y);
    }
    /// The largest (smallest) x or y; -99999 (99999) for a polygon without vertices.
    qint64 MaxX() const;
    qint64 MaxY() const;
    qint64 MinX() const;
    qint64 MinY() const;
};

/// The current selection: polygons applied in order from the first, so a later one wins.
using Selections = std::vector<SelectionClass>;

/// @brief What the window does with its selection list, apart from any widget.
namespace SelectionModel {

/// The box around every vertex of every polygon, adding and subtracting alike, the minima starting at
/// 32000 and the maxima at 0 (an empty list gives the empty box 32000..0).
struct Box
{
    qint64 minx = 32000;
    qint64 miny = 32000;
    qint64 maxx = 0;
    qint64 maxy = 0;
};
Box BoundingBox(const Selections &selections);

/// A usable selection: two or more polygons, or one whose mean x differs from its first x.
bool HasValidSelection(const Selections &selections);

/// Adds (dx, dy) to every vertex of every polygon.
void Move(Selections &selections, qint64 dx, qint64 dy);

/// The rectangle (0, 0), (0, H - 1), (W - 1, H - 1), (W - 1, 0) of a picture of `size`.
SelectionClass WholePicture(QSize size, bool add);

/// Every coordinate multiplied by the factor of zoom row `row` (1, 1.33, 2, 3, 4), truncated toward zero:
/// points drawn on the shown picture become points of the full-resolution one.
void ScaleToFullSize(Selections &selections, int row);
/// One coordinate as ScaleToFullSize maps it.
qint64 ScaleToFullSize(qint64 value, int row);

/// The crop of the selections: from the smallest x and y to the largest, the largest column and row
/// left out. Nothing when the box is less than one pixel wide or high, or larger than a picture can be.
std::optional<QRect> CropBox(const Selections &selections);

/// The selection mask of the part `area` of a picture (pixel (0, 0) of the result is `area`'s top left):
/// white, adding polygons black and subtracting ones white, in list order.
Picture Mask(const Selections &selections, const QRect &area);

/// The overlay of the part `area` of a picture, with an alpha channel: transparent, adding polygons
/// tinted green at 20 % with a solid green outline, subtracting polygons clear, in list order.
Picture Overlay(const Selections &selections, const QRect &area);

} // namespace SelectionModel
