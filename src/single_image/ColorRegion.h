#pragma once

#include "SelectionClass.h"

#include "picture/Picture.h"

#include <QPoint>

#include <vector>

/// @brief The two colour tools of the single-image window: the region of one exact colour around a
///        pixel, taken as a convex polygon, and the outline walk along such a region.
namespace ColorRegion {

/// A monotone measure of the direction from (x1, y1) to (x2, y2) without trigonometry: 0 along +x,
/// growing towards +y up to (not including) 360; 3600 for two equal points.
double AngleValue(double x1, double y1, double x2, double y2);

/// A set of pixels as runs of columns, row by row from `top`.
struct Run
{
    int first;
    int last;
};
struct Region
{
    int top = 0;
    /// Runs of each row, left to right.
    std::vector<std::vector<Run>> rows;

    size_t size() const;
    /// The pixels ordered by y and then x.
    std::vector<QPoint> Points() const;
};

/// The pixels of exactly the colour (red, green, blue) of `seed` reachable from it through such pixels
/// across edges or corners, inside the picture. Time and memory grow with the picture's size once and
/// then with the region.
Region Grow(const Picture &picture, QPoint seed);

/// The convex outline of a region, clockwise on the screen from its topmost, leftmost pixel; points on
/// an edge between two corners may stay as vertices, as the march over the pixels ordered by y and then
/// x keeps them. Empty for a region of fewer than two pixels.
std::vector<QPoint> Outline(const Region &region);

/// The adding polygon of the outline of the region around `seed`; nothing for a one-pixel region.
std::optional<SelectionClass> RegionSelection(const Picture &picture, QPoint seed);

/// `picture` with the walk along the edge of the colour of `start` painted red: up the run of that
/// colour to its top, then step by step (up, else right, else down, else left) until the walk comes
/// back to its start, would leave the picture or would repeat itself.
Picture TraceOutline(const Picture &picture, QPoint start);

} // namespace ColorRegion
