#pragma once

#include "picture/Picture.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

/// @brief The size rules of the single-image window, apart from any widget: the zoom of the shown
///        picture and its resizing, the canvas inside the window, the scroll ranges and the fit of the
///        window to the screen.
namespace SingleImageGeometry {

/// The rows of the zoom popup, "100%" to "25%".
inline constexpr int kZoomRows = 5;

/// The content space the window keeps beside and below the canvas: the column of controls on the left
/// (with the vertical scroll bar) and the horizontal scroll bar below.
inline constexpr int kSideSpace = 188;
inline constexpr int kBottomSpace = 26;

/// The size a picture of `full` is shown at for zoom `row`: each side divided by 1, 1.333, 2, 3 or 4 and
/// truncated, but never below 1 pixel. Nothing for a row outside 0..4.
/// @note "75%" divides by 1.333, not by 4/3: a 1000-pixel side shows 750, a 3-pixel side 2.
std::optional<QSize> ZoomedSize(QSize full, int row);

/// `full` at zoom `row` (the whole picture scaled into ZoomedSize); nil for a row outside 0..4.
Picture ZoomPicture(const Picture &full, int row);

/// `picture` scaled smoothly to `size`, as "Resize Image" makes it: a 32-bit picture of its own, also
/// where `size` is the size it has.
Picture ResizePicture(const Picture &picture, QSize size);

/// The canvas for a window content of `content`: the content less the side and bottom space, and no
/// larger than `picture` when there is one (`picture` empty: none).
QSize CanvasSize(QSize content, QSize picture);

/// One scroll bar's setting: the range is picture side less canvas side; a range under 2 hides the bar
/// with maximum 1 (so a range of exactly 1 leaves the last column out of view).
struct ScrollRange
{
    int maximum = 1;
    bool visible = false;
};
ScrollRange ScrollRangeFor(int pictureSide, int canvasSide);

/// The window fitted to a picture on a screen: content size, top-left corner relative to the screen's
/// corner, and the largest content size the user may drag it to.
struct WindowFit
{
    QSize size;
    QPoint topLeft;
    QSize maximum;
};
/// The whole picture plus the window's side and bottom space when that fits `screen`, otherwise the
/// screen less 20 (width) or 140 (height); never below `minimum`; centred, with the top at least 45.
/// When the screen cut the window in one direction only, the maximum in that direction is the size that
/// shows the whole picture; otherwise the maximum is the screen.
WindowFit FitWindowToPicture(QSize picture, QSize screen, QSize minimum);

/// The part `area` of `picture` as a new picture of `area`'s size, white where `area` lies outside it.
/// @throws OutOfBoundsException for an area side outside 1..32767.
Picture CropPicture(const Picture &picture, const QRect &area);

} // namespace SingleImageGeometry
