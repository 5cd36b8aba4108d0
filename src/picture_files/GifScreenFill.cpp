#include "GifScreenFill.h"

#include <algorithm>
#include <optional>

void FillScreenAroundFirstPicture(Picture &picture, const GifFirstPicture &first)
{
    if (first.colours.isEmpty() || picture.depth() != 32)
        return;
    // The reader makes the picture with alpha exactly when the file names a transparent colour before
    // the picture, and fills with that colour then.
    std::optional<QRgb> fill;
    if (picture.hasAlphaChannel())
        fill = qRgba(0, 0, 0, 0);
    else if (first.background && *first.background < first.colours.size())
        fill = first.colours[*first.background];
    if (!fill)
        return;
    const QRect frame = first.frame.intersected(picture.rect());
    for (int y = 0; y < picture.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        if (y < frame.top() || y > frame.bottom()) {
            std::fill(row, row + picture.width(), *fill);
        } else {
            std::fill(row, row + frame.left(), *fill);
            std::fill(row + frame.right() + 1, row + picture.width(), *fill);
        }
    }
}
