/*
 * Works out the sizes for zoom, canvas, scroll bars and window, and makes the scaled and cropped
 * pictures, with no state of its own. ZoomPicture takes its target from ZoomedSize and shares
 * SmoothlyScaled with ResizePicture. FitWindowToPicture settles the window size first, then feeds
 * it through CanvasSize and ScrollRangeFor to learn which scroll bars would show, and sets the
 * maximum size from that.
 */
#include "SingleImageGeometry.h"

#include <QPainter>

#include <QImage>

#include <algorithm>
#include <array>

namespace SingleImageGeometry {

namespace {

// clang-format off
constexpr std::array<double, kZoomRows> kZoomDivisors = {1.0, 1.333, 2.0, 3.0, 4.0};
// clang-format on

int ZoomedSide(int side, double divisor)
{
    // A 3-pixel side at a quarter is 0.75, which truncates to 0; the floor of 1 keeps the size
    // from being empty.
    return std::max(1, static_cast<int>(side / divisor));
}

Picture SmoothlyScaled(const Picture &picture, QSize size)
{
    Picture scaled = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Smooth scaling may return another pixel format, so the result is brought back to RGB32.
    if (scaled.format() != QImage::Format_RGB32)
        scaled = scaled.convertToFormat(QImage::Format_RGB32);
    return scaled;
}

} // namespace

std::optional<QSize> ZoomedSize(QSize full, int row)
{
    if (row < 0 || row >= kZoomRows)
        return std::nullopt;
    const double divisor = kZoomDivisors[static_cast<size_t>(row)];
    return QSize(ZoomedSide(full.width(), divisor), ZoomedSide(full.height(), divisor));
}

Picture ZoomPicture(const Picture &full, int row)
{
    RequirePicture(full, "the picture to zoom");
    const std::optional<QSize> size = ZoomedSize(full.size(), row);
    if (!size)
        return {};
    // Row 0 ends here. The picture is handed back unscaled and in the format it came with.
    if (*size == full.size())
        return full;
    return SmoothlyScaled(full, *size);
}

Picture ResizePicture(const Picture &picture, QSize size)
{
    RequirePicture(picture, "the picture to resize");
    Picture resized = SmoothlyScaled(picture, size);
    // The same size still gives a picture of its own.
    resized.detach();
    return resized;
}

QSize CanvasSize(QSize content, QSize picture)
{
    // Content narrower than the controls gives a canvas side of 0, not a negative one.
    int width = std::max(0, content.width() - kSideSpace);
    int height = std::max(0, content.height() - kBottomSpace);
    if (!picture.isEmpty()) {
        width = std::min(width, picture.width());
        height = std::min(height, picture.height());
    }
    return {width, height};
}

ScrollRange ScrollRangeFor(int pictureSide, int canvasSide)
{
    const int range = pictureSide - canvasSide;
    if (range < 2)
        return {1, false};
    return {range, true};
}

WindowFit FitWindowToPicture(QSize picture, QSize screen, QSize minimum)
{
    const int wholeWidth = picture.width() + kSideSpace;
    const int wholeHeight = picture.height() + kBottomSpace;
    int width = screen.width() < wholeWidth ? screen.width() - 20 : wholeWidth;
    int height = screen.height() < wholeHeight ? screen.height() - 140 : wholeHeight;
    // Applied after the cut to the screen, so the minimum wins even where it is larger than the
    // screen.
    width = std::max(width, minimum.width());
    height = std::max(height, minimum.height());

    WindowFit fit;
    fit.size = QSize(width, height);
    // A window 880 high on a screen of 900 would start at 20 when centred, and is put at 45.
    fit.topLeft = QPoint(static_cast<int>((screen.width() - width) / 2.0),
                         std::max(45, static_cast<int>((screen.height() - height) / 2.0)));
    fit.maximum = screen;

    // An 800 x 1000 picture on a 1440 x 900 screen gets a window of 988 x 760, given a smaller
    // minimum. The canvas is then 800 x 734: no horizontal bar, but a vertical one, so the maximum
    // height grows to 1026 while the maximum width stays 1440.
    const QSize canvas = CanvasSize(fit.size, picture);
    const bool horizontalBar = ScrollRangeFor(picture.width(), canvas.width()).visible;
    const bool verticalBar = ScrollRangeFor(picture.height(), canvas.height()).visible;
    if (!horizontalBar && height < wholeHeight)
        fit.maximum.setHeight(wholeHeight);
    if (!verticalBar && width < wholeWidth)
        fit.maximum.setWidth(wholeWidth);
    return fit;
}

Picture CropPicture(const Picture &picture, const QRect &area)
{
    Picture cropped = NewPicture(area.width(), area.height());
    const QRect inside = area.intersected(picture.rect());
    if (!inside.isEmpty()) {
        QPainter g(&cropped);
        // The target is shifted by the area's corner: for an area starting at x -5, picture column
        // 0 lands in column 5, and the columns before it keep the new picture's fill.
        g.drawImage(inside.topLeft() - area.topLeft(), picture, inside);
    }
    return cropped;
}

} // namespace SingleImageGeometry
