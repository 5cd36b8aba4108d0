#include "ConvertPictureTo2x.h"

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
    Picture result = NewPicture(size.width(), size.height());
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(result.rect(), picture, picture.rect());
    return result;
}

} // namespace Module1
