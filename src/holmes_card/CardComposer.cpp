/*
 * Draws a stereo card into a picture from a layout and two source pictures. ComposeCard checks its
 * input, works out one frame for both sources, has MakeBox produce each finished box, then places
 * the boxes on the background and adds the divider and outline. Positions stay in 64 bits and may
 * lie off the card, so the filling and placing helpers clip before they narrow to int. The checks
 * must come first, since the later casts and divisions rely on sides within range.
 */
#include "CardComposer.h"

#include "app/Exceptions.h"
#include "picture/ConvertPictureToSepia.h"
#include "picture/PixelRows.h"
#include "picture/ShippedPictures.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kLargestSide = 32767;
constexpr QRgb kBlack = 0xFF000000;

qint64 Truncated(double value)
{
    return static_cast<qint64>(std::trunc(value));
}

void RequireSide(qint64 side, const char *name)
{
    if (side < 1 || side > kLargestSide)
        throw OutOfBoundsException(
            QStringLiteral("The card layout's %1 of %2 is outside 1 to 32767.").arg(QLatin1String(name)).arg(side));
}

/// Fills the part of `area` that lies on `picture`.
void FillArea(Picture &picture, qint64 x, qint64 y, qint64 width, qint64 height, QRgb colour)
{
    // Clips to the picture: on one 100 wide, x = -10 with a width of 30 fills columns 0 to 19.
    const qint64 left = std::max<qint64>(x, 0);
    const qint64 top = std::max<qint64>(y, 0);
    // Compared before adding, so that no width the layout editor may store can overflow.
    const qint64 right = width > picture.width() - x ? picture.width() : x + width;
    const qint64 bottom = height > picture.height() - y ? picture.height() : y + height;
    for (qint64 row = top; row < bottom; ++row) {
        QRgb *line = reinterpret_cast<QRgb *>(picture.scanLine(int(row)));
        // An area wholly beside the picture gives right < left, for example x = 120 on a width of
        // 100. The max turns that into an empty range instead of a reversed one.
        std::fill(line + left, line + std::max(left, right), colour);
    }
}

/// An outline `thickness` pixels wide along the inside of the picture's edge, as four filled strips.
void FillFrame(Picture &picture, int thickness, QRgb colour)
{
    const int width = picture.width();
    const int height = picture.height();
    // The strips overlap at the corners, which is harmless with one colour. On a picture thinner
    // than the outline, FillArea clips the negative start.
    FillArea(picture, 0, 0, width, thickness, colour);
    FillArea(picture, 0, height - thickness, width, thickness, colour);
    FillArea(picture, 0, 0, thickness, height, colour);
    FillArea(picture, width - thickness, 0, thickness, height, colour);
}

/// Draws `source`, moved by `shift` inside its own frame, scaled into `frame` of `box` (clipped to it).
void DrawIntoFrame(Picture &box, const QRect &frame, const Picture &source, QPoint shift)
{
    const double scaleX = double(frame.width()) / source.width();
    const double scaleY = double(frame.height()) / source.height();
    QPainter painter(&box);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(frame);
    // The shift is in source pixels and is scaled along with the picture: a source 1000 wide in a
    // frame 500 wide turns a shift of 10 into 5.
    painter.drawImage(
        QRectF(frame.x() + shift.x() * scaleX, frame.y() + shift.y() * scaleY, frame.width(), frame.height()), source);
}

/// One picture box, filled from its source and recoloured, rounded or framed by the layout.
Picture MakeBox(const cHolmesCard &card, const Picture &source, const QRect &frame, QPoint shift)
{
    Picture box = NewPicture(int(card.PictureWidth), int(card.PictureHeight));
    DrawIntoFrame(box, frame, source, shift);

    // Recolouring comes before the rounding, because the greyscale step writes opaque pixels and
    // would undo the transparent corners. Any type other than 0 or 1 leaves the colours alone.
    if (card.ColorChange) {
        if (card.ColorChangeType == 0)
            Convert2Greyscale(box);
        else if (card.ColorChangeType == 1)
            box = Module1::ConvertPictureToSepia(box);
    }

    // Rounded corners win over the border: with both options on, no border is drawn.
    if (card.RoundedCorners) {
        const Picture mask = HolmesCardMask();
        RequirePicture(mask, "The corner mask");
        const Picture grey = AsRgb32(mask.scaled(box.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        // This format keeps colour and alpha separate, so the alpha below can be replaced without
        // rescaling the colours.
        box = box.convertToFormat(QImage::Format_ARGB32);
        // Black in the mask is opaque, white fully transparent.
        for (int y = 0; y < box.height(); ++y) {
            QRgb *row = reinterpret_cast<QRgb *>(box.scanLine(y));
            const QRgb *maskRow = ConstRow(grey, y);
            // A mask grey of 200 gives an alpha of 55, so smoothed mask edges blend into the
            // card's background.
            for (int x = 0; x < box.width(); ++x)
                row[x] = (row[x] & 0x00FFFFFF) | (QRgb(255 - qGray(maskRow[x])) << 24);
        }
    } else if (card.PictureBorder) {
        FillFrame(box, 1, kBlack);
    }
    return box;
}

void PlaceBox(QPainter &painter, const Picture &card, const Picture &box, qint64 x, qint64 y)
{
    // Besides skipping invisible boxes, this makes the casts below lossless: with sides of at most
    // 32767, any position that passes fits an int.
    if (x >= card.width() || y >= card.height() || x + box.width() <= 0 || y + box.height() <= 0)
        return;
    painter.drawImage(QPoint(int(x), int(y)), box);
}

} // namespace

CardPlacement PlaceCard(const cHolmesCard &card)
{
    // With a card 2101 wide, pictures 900 wide and a divider of 5, half is 1050 and the positions
    // are 147, 1047 and 1052. The left box ends at 1046, so the three parts meet without a gap.
    const qint64 half = card.CardWidth / 2;
    const double divider = card.DividerWidth / 2.0;
    CardPlacement placement;
    placement.leftX = Truncated(double(half - card.PictureWidth) - divider);
    placement.rightX = Truncated(divider + double(half));
    placement.dividerX = Truncated(double(half) - divider);
    placement.top = Truncated((card.CardHeight - card.PictureHeight) / 2.0);
    return placement;
}

void RequireDrawableLayout(const cHolmesCard &card)
{
    RequireSide(card.CardWidth, "card width");
    RequireSide(card.CardHeight, "card height");
    RequireSide(card.PictureWidth, "picture width");
    RequireSide(card.PictureHeight, "picture height");
    if (card.DividerWidth < 0)
        throw OutOfBoundsException(
            QStringLiteral("The card layout's divider width of %1 is negative.").arg(card.DividerWidth));
}

CoverSizing CoverSize(QSize left, QSize box)
{
    CoverSizing sizing;
    int w = left.width();
    int h = left.height();
    // For a left picture of 1010 x 800 and a box of 980 x 700, two steps give 989 x 784 and 969 x
    // 768. The width now falls short and is raised, so the result is 980 x 768.
    while (w >= box.width() && h > box.height() && w > 1 && h > 1) {
        w = int(w * 0.98);
        h = int(h * 0.98);
        ++sizing.steps;
    }
    // Raising the sides keeps the overhang from going negative, which ComposeCard needs to cover
    // the whole box.
    sizing.size = QSize(std::max(w, box.width()), std::max(h, box.height()));
    return sizing;
}

int OffsetShare(qint64 overhang, qint64 percent)
{
    return int(Truncated(double(overhang) * (double(percent) / 100.0)));
}

int CardBorderWidth(qint64 resolution)
{
    if (resolution >= 600)
        return 3;
    if (resolution >= 300)
        return 2;
    return 1;
}

Picture &Convert2Greyscale(Picture &picture)
{
    picture = AsRgb32(picture);
    const int width = picture.width();
    // Fetched once before the bands start, since bits() may detach the picture; the bands then
    // write through this one pointer.
    uchar *bits = picture.bits();
    const qsizetype bytesPerLine = picture.bytesPerLine();
    ForEachBand(picture.height(), width, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            QRgb *row = Row(bits, bytesPerLine, y);
            for (int x = 0; x < width; ++x) {
                // Red 200, green 50 and blue 10 become a grey of 200.
                const int value = std::max({qRed(row[x]), qGreen(row[x]), qBlue(row[x])});
                row[x] = qRgb(value, value, value);
            }
        }
    });
    return picture;
}

Picture ComposeCard(const cHolmesCard &card, const CardSources &sources)
{
    RequirePicture(sources.left, "The left picture");
    RequirePicture(sources.right, "The right picture");
    RequireDrawableLayout(card);

    const QSize boxSize(int(card.PictureWidth), int(card.PictureHeight));
    QRect frame(QPoint(0, 0), boxSize);
    if (sources.cover) {
        // Only the left picture sets the cover size, and the right one is scaled to the same frame
        // even if its own size differs.
        const QSize covered = CoverSize(sources.left.size(), boxSize).size;
        const int dx = OffsetShare(covered.width() - boxSize.width(), sources.xOffset);
        const int dy = OffsetShare(covered.height() - boxSize.height(), sources.yOffset);
        // The frame starts above or left of the box by the part to cut. A frame of 980 x 768 over
        // a box of 980 x 700 at 50 percent down starts at y = -34 and loses 34 rows at each end.
        frame = QRect(QPoint(-dx, -dy), covered);
    }
    const Picture leftBox = MakeBox(card, sources.left, frame, QPoint());
    const Picture rightBox = MakeBox(card, sources.right, frame, sources.align ? sources.alignment : QPoint());

    Picture result = NewPictureToOverwrite(int(card.CardWidth), int(card.CardHeight));
    // The layout colour's own alpha is overridden so that the card is opaque.
    result.fill(card.BackgroundColor | 0xFF000000);
    const CardPlacement placement = PlaceCard(card);
    {
        // The inner scope ends the painter before FillArea writes to the pixels directly.
        QPainter painter(&result);
        PlaceBox(painter, result, leftBox, placement.leftX, placement.top);
        PlaceBox(painter, result, rightBox, placement.rightX, placement.top);
    }
    // Filled after the boxes, so the divider covers any part of them that reaches into its strip.
    FillArea(result, placement.dividerX, placement.top, card.DividerWidth, card.PictureHeight,
             card.DividerColor | 0xFF000000);
    if (card.CardBorder)
        FillFrame(result, CardBorderWidth(card.Resolution), kBlack);
    return result;
}
