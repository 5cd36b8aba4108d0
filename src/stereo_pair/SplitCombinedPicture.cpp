#include "SplitCombinedPicture.h"

#include "app/Exceptions.h"

#include <cstring>

namespace {

Picture CopyRegion(const Picture &source, const QRect &region)
{
    Picture view = NewPicture(region.width(), region.height());
    const size_t rowBytes = static_cast<size_t>(region.width()) * sizeof(QRgb);
    for (int y = 0; y < region.height(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(source.constScanLine(region.top() + y)) + region.left();
        std::memcpy(view.scanLine(y), from, rowBytes);
    }
    return view;
}

} // namespace

std::optional<CombinedSplitRects> CombinedSplitGeometry(QSize size, CombinedLayout layout)
{
    const int w = size.width();
    const int h = size.height();
    if (w < 1 || h < 1)
        return std::nullopt;

    // Integer division truncates toward zero like the halving of the sides always has; the right view
    // is taken from the far edge so that it is whole pixels even when the half is not.
    switch (layout) {
    case CombinedLayout::SideBySide: {
        const int half = w / 2;
        if (half < 1)
            return std::nullopt;
        return CombinedSplitRects{QRect(0, 0, half, h), QRect(w - half, 0, half, h)};
    }
    case CombinedLayout::TopBottomHalf: {
        const int half = h / 2;
        if (half < 1)
            return std::nullopt;
        return CombinedSplitRects{QRect(0, 0, w, half), QRect(0, h - half, w, half)};
    }
    case CombinedLayout::TopBottomFull: {
        const int half = (h - kTopBottomFullBand) / 2;
        if (half < 1)
            return std::nullopt;
        return CombinedSplitRects{QRect(0, 0, w, half), QRect(0, h - half, w, half)};
    }
    }
    return std::nullopt;
}

std::optional<CombinedSplit> SplitCombinedPicture(const Picture &combined, CombinedLayout layout)
{
    if (combined.isNull())
        return std::nullopt;
    const std::optional<CombinedSplitRects> rects = CombinedSplitGeometry(combined.size(), layout);
    if (!rects)
        return std::nullopt;

    // The views are plain 32-bit pictures; a source of another kind is read as one.
    const Picture source =
        combined.format() == QImage::Format_RGB32 ? combined : combined.convertToFormat(QImage::Format_RGB32);
    if (source.isNull())
        throw OutOfBoundsException(QStringLiteral("Not enough memory to split the picture."));
    return CombinedSplit{CopyRegion(source, rects->left), CopyRegion(source, rects->right)};
}
