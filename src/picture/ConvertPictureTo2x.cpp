#include "ConvertPictureTo2x.h"

#include "PixelRows.h"

#include <QPainter>

#include <algorithm>

namespace Module1 {

namespace {

constexpr int kLargeLimit = 10000; // accepted up to and including
constexpr double kLargeStep = 0.97;
constexpr int kNormalLimit = 4000; // accepted strictly below
constexpr double kNormalStep = 0.98;

int Shrunk(int side, double step)
{
    return std::max(1, int(side * step));
}

} // namespace

QSize DoubledSize(QSize size, bool doubleWidth, bool doubleHeight, bool allowLarge)
{
    int width = doubleWidth ? 2 * size.width() : size.width();
    int height = doubleHeight ? 2 * size.height() : size.height();
    if (allowLarge) {
        while (width > kLargeLimit || height > kLargeLimit) {
            width = Shrunk(width, kLargeStep);
            height = Shrunk(height, kLargeStep);
        }
    } else {
        while (width >= kNormalLimit || height >= kNormalLimit) {
            width = Shrunk(width, kNormalStep);
            height = Shrunk(height, kNormalStep);
        }
    }
    return {width, height};
}

Picture ConvertPictureTo2x(const Picture &picture, bool doubleWidth, bool doubleHeight, bool allowLarge)
{
    RequirePicture(picture, "Picture");
    const QSize size = DoubledSize(picture.size(), doubleWidth, doubleHeight, allowLarge);
    // An opaque picture drawn over the whole frame covers every pixel; one with alpha is laid over white.
    Picture result = picture.hasAlphaChannel() ? NewPicture(size.width(), size.height())
                                               : NewPictureToOverwrite(size.width(), size.height());
    const int width = result.width();
    const int height = result.height();
    uchar *bits = result.bits();
    const qsizetype stride = result.bytesPerLine();
    // Bands of rows drawn at once, each by a painter of its own over the whole frame, clipped to its
    // band: a pixel's place in the frame alone decides where it samples the picture, so every pixel is
    // the one a single painter would draw.
    ForEachBand(height, width, [&](int firstRow, int endRow) {
        QImage frame(bits, width, height, stride, result.format());
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setClipRect(0, firstRow, width, endRow - firstRow);
        painter.drawImage(frame.rect(), picture, picture.rect());
    });
    return result;
}

} // namespace Module1
