/*
 * Scales the two pictures of a pair to preview layers, mixes them into one preview, shades a
 * selection on it and cuts the chosen area from a full-size picture. Layers made by PreviewLayer
 * at one size can go straight into ComposeCropPreview, whose result ShadeSelection can read.
 * CutOut works on the source itself and needs none of the others. Each function returns a picture
 * and keeps no state between calls.
 */
#include "CropPixels.h"

#include "app/Exceptions.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

constexpr QRgb kOpaque = 0xFF000000u;
constexpr QRgb kSelectionGreen = 0xFF00FF00u;
// Mask greys: black is opaque, white fully transparent.
constexpr int kSecondLayerMask = 127;
constexpr int kSelectionMask = 136;

/// `over` drawn on `under` through a mask of grey `mask`, per channel, rounded.
inline int Blend(int under, int over, int mask)
{
    // The two weights add up to 255, so equal inputs come back unchanged: (v * 255 + 127) / 255 is
    // v. Adding 127 before the integer division rounds to nearest.
    return (under * mask + over * (255 - mask) + 127) / 255;
}

inline QRgb BlendPixel(QRgb under, QRgb over, int mask)
{
    // Input alpha is ignored and the result is forced opaque. Grey 200 under the selection green
    // at mask 136 gives red (27200 + 127) / 255 = 107 and green (27200 + 30345 + 127) / 255 = 226.
    return kOpaque | (Blend(qRed(under), qRed(over), mask) << 16) | (Blend(qGreen(under), qGreen(over), mask) << 8) |
           Blend(qBlue(under), qBlue(over), mask);
}

/// A picture whose rows can be read as QRgb without a conversion of the whole picture.
Picture ReadableRows(const Picture &picture)
{
    // Both formats store one 32-bit word per pixel with unmultiplied colours, which the row casts
    // below rely on.
    if (picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32)
        return picture;
    return picture.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

Picture PreviewLayer(const Picture &picture, QSize size)
{
    RequirePicture(picture, "The picture to preview");
    Picture layer = NewPicture(size.width(), size.height());
    // Area-averaging reduction reads better than the painter's sampling for large shrink factors.
    const Picture scaled = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&layer);
    painter.drawImage(0, 0, scaled);
    return layer;
}

Picture ComposeCropPreview(const Picture &first, const Picture &second)
{
    RequirePicture(first, "The first preview layer");
    RequirePicture(second, "The second preview layer");
    // One x and y index both layers, so a smaller second layer would be read past its end.
    if (first.size() != second.size())
        throw OutOfBoundsException(QStringLiteral("The preview layers differ in size."));
    const Picture under = ReadableRows(first);
    const Picture over = ReadableRows(second);
    Picture result = NewPicture(first.width(), first.height());
    for (int y = 0; y < result.height(); ++y) {
        const auto *underRow = reinterpret_cast<const QRgb *>(under.constScanLine(y));
        const auto *overRow = reinterpret_cast<const QRgb *>(over.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            out[x] = BlendPixel(underRow[x], overRow[x], kSecondLayerMask);
    }
    return result;
}

Picture ShadeSelection(const Picture &preview, const CropSelection &selection)
{
    // A selection may reach past the preview; clipping first keeps every row and column read below
    // inside it.
    const QRect shown = selection.rect() & preview.rect();
    if (shown.isEmpty())
        return Picture();
    const Picture source = ReadableRows(preview);
    Picture result = NewPicture(shown.width(), shown.height());
    for (int y = shown.top(); y <= shown.bottom(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y)) + shown.left();
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y - shown.top()));
        // Edges are tested against the unclipped selection, whose x2 and y2 are exclusive. With x1
        // = -5 the shown part starts at column 0 and gets no left outline, while a selection one
        // or two pixels wide is all outline.
        const bool edgeRow = y == selection.y1 || y == selection.y2 - 1;
        for (int x = shown.left(); x <= shown.right(); ++x) {
            const bool edge = edgeRow || x == selection.x1 || x == selection.x2 - 1;
            out[x - shown.left()] =
                edge ? kSelectionGreen : BlendPixel(in[x - shown.left()], kSelectionGreen, kSelectionMask);
        }
    }
    return result;
}

Picture CutOut(const Picture &source, const QRect &area)
{
    RequirePicture(source, "The picture to crop");
    Picture result = NewPicture(area.width(), area.height());
    const QRect covered = area & source.rect();
    if (covered.isEmpty())
        return result;
    // Where the covered part lands in the result: an area starting at x = -10 puts source column 0
    // at column 10.
    const QPoint at = covered.topLeft() - area.topLeft();
    if (source.format() != QImage::Format_RGB32) {
        // Drawn like any picture onto the new one: see-through pixels show its white, as in the preview.
        QPainter painter(&result);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(at, source, covered);
        return result;
    }
    // RGB32 has no transparency to blend, so whole row pieces can be copied byte for byte.
    for (int y = 0; y < covered.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(covered.top() + y)) + covered.left();
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(at.y() + y)) + at.x();
        std::memcpy(out, in, covered.width() * sizeof(QRgb));
    }
    return result;
}
