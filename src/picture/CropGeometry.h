#pragma once

#include <QRect>
#include <QSize>

/// @brief The arithmetic of the stereo-pair crop dialog, kept apart from the window so that its worked
///        numbers can be tested as tables.

/// The largest preview the crop dialog shows a picture at.
constexpr QSize kCropPreviewLimit{800, 600};

/// How a picture is shown in the crop dialog: canvas pixels per picture pixel, and the preview size.
struct CropPreviewFit
{
    double scale = 1.0;
    QSize preview;
};

/// Lowers the scale from 1 in steps of 0.025 (a running double, truncating each side toward zero) until
/// the picture fits kCropPreviewLimit. A picture that fits keeps scale 1; it is never enlarged.
/// @note The steps stop before the scale would reach zero (a side over 32040 or 24040 pixels would get
///       there), so such a picture keeps a preview a little over the limit; every side is at least 1.
CropPreviewFit FitCropPreview(QSize picture);

/// A rectangle drawn on the preview, in canvas pixels, top-left corner first (x1 <= x2, y1 <= y2).
struct CropSelection
{
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;

    int width() const { return x2 - x1; }
    int height() const { return y2 - y1; }
    /// The pixels the selection covers.
    QRect rect() const { return QRect(x1, y1, width(), height()); }
    bool isEmpty() const { return width() == 0 || height() == 0; }
    bool operator==(const CropSelection &) const = default;
};

/// The rectangle between the press point `anchor` and the pointer at `point`, the pointer clamped to the
/// canvas (a corner may lie on the canvas's width or height, one past the last pixel).
/// With `square` the horizontal extent also gives the height, downward from the upper y; that bottom edge
/// is not clamped, so a square may run past the bottom of the canvas.
CropSelection DragSelection(QPoint anchor, QPoint point, QSize canvas, bool square);

/// The picture pixels under `selection`: each corner divided by the preview scale and truncated.
/// @note A preview side raised to 1 pixel can map past the picture; such a corner is held to the picture's
///       edge, while the part of a square below the canvas keeps its full size.
QRect CropArea(const CropSelection &selection, const CropPreviewFit &fit, QSize picture);
