/*
 * Builds new pictures out of existing ones and leaves the sources unchanged. Splitting, shifting
 * and framing each choose a target size and an offset and leave the pixels to CopyRectangle, which
 * does the clipping; StretchedCopy resamples through QPainter instead. Targets that may stay
 * partly uncovered start out white, while the two halves of a split are covered completely and
 * skip that fill.
 */
#include "PairPictures.h"

#include "picture/PixelRows.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

/// Copies the rectangle of `source` that starts at `from` into `target` at `to`, clipped to both.
void CopyRectangle(const Picture &source, QPoint from, QSize size, Picture &target, QPoint to)
{
    // Clip against the source and the target on each side.
    int sx = from.x(), sy = from.y(), tx = to.x(), ty = to.y(), w = size.width(), h = size.height();
    // A negative start on either side moves both starts by the same amount, so the pixels stay
    // aligned. Shifting a 10-pixel-wide picture by -3 gives a cut of 3: source column 3 lands in
    // column 0 and 7 columns remain.
    const int leftCut = std::max({0, -sx, -tx});
    sx += leftCut, tx += leftCut, w -= leftCut;
    const int topCut = std::max({0, -sy, -ty});
    sy += topCut, ty += topCut, h -= topCut;
    w = std::min({w, source.width() - sx, target.width() - tx});
    h = std::min({h, source.height() - sy, target.height() - ty});
    // A shift beyond the frame ends here with the target untouched. It also keeps a negative width
    // from reaching the size_t cast below.
    if (w <= 0 || h <= 0)
        return;
    // Rows are copied as raw 32-bit pixels, so the source is brought to that layout first; the
    // target must already have it.
    const Picture rows = AsRgb32(source);
    for (int y = 0; y < h; ++y)
        std::memcpy(reinterpret_cast<QRgb *>(target.scanLine(ty + y)) + tx, ConstRow(rows, sy + y) + sx,
                    size_t(w) * sizeof(QRgb));
}

} // namespace

namespace CardPair {

std::optional<std::pair<Picture, Picture>> SplitSideBySide(const Picture &picture)
{
    RequirePicture(picture, "The side-by-side picture");
    // A width of 5 gives halves of 2: columns 0 and 1 on the left, and on the right columns 3 and
    // 4, starting at 5 - 2.
    const int half = picture.width() / 2;
    if (half < 1)
        return std::nullopt;
    Picture left = NewPictureToOverwrite(half, picture.height());
    Picture right = NewPictureToOverwrite(half, picture.height());
    CopyRectangle(picture, QPoint(0, 0), left.size(), left, QPoint(0, 0));
    CopyRectangle(picture, QPoint(picture.width() - half, 0), right.size(), right, QPoint(0, 0));
    return std::pair{left, right};
}

Picture ShiftedWithinFrame(const Picture &picture, QPoint shift)
{
    RequirePicture(picture, "The picture to shift");
    Picture result = NewPicture(picture.width(), picture.height());
    CopyRectangle(picture, QPoint(0, 0), picture.size(), result, shift);
    return result;
}

Picture CopyIntoFrame(const Picture &picture, QSize size)
{
    RequirePicture(picture, "The picture to copy");
    Picture result = NewPicture(size.width(), size.height());
    CopyRectangle(picture, QPoint(0, 0), picture.size(), result, QPoint(0, 0));
    return result;
}

Picture StretchedCopy(const Picture &picture, QSize size)
{
    Picture result = NewPicture(size.width(), size.height());
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, size.width(), size.height()), picture);
    return result;
}

} // namespace CardPair
