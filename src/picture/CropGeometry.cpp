/*
 * Fits a picture into a reduced preview, turns a drag on that preview into a rectangle, and
 * divides the rectangle by the preview's scale to get picture pixels. CropArea therefore needs the
 * same fit that the selection was drawn on.
 */
#include "CropGeometry.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr double kScaleStep = 0.025;

QSize PreviewSize(QSize picture, double scale)
{
    return QSize(std::max(1, static_cast<int>(picture.width() * scale)),
                 std::max(1, static_cast<int>(picture.height() * scale)));
}

bool Fits(QSize preview)
{
    return preview.width() <= kCropPreviewLimit.width() && preview.height() <= kCropPreviewLimit.height();
}

/// A canvas coordinate in picture pixels; one inside the canvas never lands past the picture.
int ToPicture(int canvasCoordinate, double scale, int canvasSide, int pictureSide)
{
    const int mapped = static_cast<int>(canvasCoordinate / scale);
    // A 10000 x 10 picture fits at about 0.075, where its height of 0.75 is raised to 1; canvas y
    // 1 then maps to 13 and is held to 10.
    return canvasCoordinate <= canvasSide ? std::min(mapped, pictureSide) : mapped;
}

} // namespace

CropPreviewFit FitCropPreview(QSize picture)
{
    CropPreviewFit fit;
    fit.preview = PreviewSize(picture, fit.scale);
    // Half a step left means the next subtraction would land on zero give or take rounding.
    while (!Fits(fit.preview) && fit.scale - kScaleStep > kScaleStep / 2) {
        // A 1010 x 500 picture is still 808 wide near 0.8, so it stops near 0.775 with a 782 x 387
        // preview.
        fit.scale -= kScaleStep;
        fit.preview = PreviewSize(picture, fit.scale);
    }
    return fit;
}

CropSelection DragSelection(QPoint anchor, QPoint point, QSize canvas, bool square)
{
    const int x = std::max(0, std::min(point.x(), canvas.width()));
    const int y = std::max(0, std::min(point.y(), canvas.height()));
    CropSelection selection;
    selection.x1 = std::min(anchor.x(), x);
    selection.y1 = std::min(anchor.y(), y);
    selection.x2 = std::max(anchor.x(), x);
    // The square hangs from the upper y even on an upward drag: anchor (100, 100) and pointer
    // (160, 50) give y from 50 to 110.
    selection.y2 = square ? selection.y1 + std::abs(x - anchor.x()) : std::max(anchor.y(), y);
    return selection;
}

QRect CropArea(const CropSelection &selection, const CropPreviewFit &fit, QSize picture)
{
    const int left = ToPicture(selection.x1, fit.scale, fit.preview.width(), picture.width());
    const int top = ToPicture(selection.y1, fit.scale, fit.preview.height(), picture.height());
    const int right = ToPicture(selection.x2, fit.scale, fit.preview.width(), picture.width());
    const int bottom = ToPicture(selection.y2, fit.scale, fit.preview.height(), picture.height());
    return QRect(left, top, right - left, bottom - top);
}
