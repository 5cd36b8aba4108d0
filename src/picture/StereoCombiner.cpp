#include "StereoCombiner.h"

#include "AlphaConversions.h"
#include "ConvertErrorDrawing.h"
#include "GlassesColourRule.h"
#include "PictureKit.h"
#include "PictureMBS.h"
#include "PixelRows.h"

#include <QPainter>

#include <algorithm>
#include <exception>

namespace Module1 {

namespace {

constexpr double kShrinkStep = 0.98;

/// A real side cut to whole pixels; never below 1, so a long shrink cannot make an empty picture.
int WholeSide(double side)
{
    return std::max(1, int(side));
}

/// A moved view as a picture of its own size; an unmoved view is the picture itself.
Picture Placed(const MovedPicture &view)
{
    if (view.offset.isNull())
        return view.picture;
    return MergeChannels(view.Channel(kRedShift), view.Channel(kGreenShift), view.Channel(kBlueShift), view.width(),
                         view.height());
}

/// The colour pairs 0 to 3 from the channel pictures. Nil when the kit gives nothing.
Picture ChannelPath(const MovedPicture &left, const MovedPicture &right, int code)
{
    // clang-format off
    struct Sources { const MovedPicture &red, &blue, &green; };
    const Sources sources[4] = {
        {left,  right, right},
        {left,  right, left},
        {right, left,  left},
        {right, left,  right},
    };
    // clang-format on
    const Sources &from = sources[code];
    return CombinePicturesMBS(RedChannelMBS(from.red), BlueChannelMBS(from.blue), GreenChannelMBS(from.green));
}

/// The colour pairs 0 to 3 of a large pair: one buffer copied from the view that gives red, whose green
/// and blue are then replaced. The result has that view's size.
Picture BufferPath(const MovedPicture &left, const MovedPicture &right, int code)
{
    // clang-format off
    struct Sources { const MovedPicture &buffer, &green, &blue; };
    const Sources sources[4] = {
        {left,  right, right},
        {left,  left,  right},
        {right, left,  left},
        {right, right, left},
    };
    // clang-format on
    const Sources &from = sources[code];
    PictureMBS buffer(from.buffer);
    buffer.GreenChannel().DrawPictureGreenToGrayChannel(from.green);
    buffer.BlueChannel().DrawPictureBlueToGrayChannel(from.blue);
    Picture result = buffer.CopyPicture();
    if (result.isNull())
        result = buffer.Target();
    if (result.isNull())
        return ConvertErrorCopy();
    return result;
}

/// Codes 5 to 8: both views whole, each scaled into one half.
Picture SideBySide(const Picture &left, const Picture &right, int code)
{
    const bool half =
        code == int(GlassesCode::SideBySideParallelHalfWidth) || code == int(GlassesCode::SideBySideCrossHalfWidth);
    const bool cross =
        code == int(GlassesCode::SideBySideCrossFull) || code == int(GlassesCode::SideBySideCrossHalfWidth);
    double width = left.width() + right.width();
    double height = (left.height() + right.height()) / 2.0;
    if (half)
        width /= 2.0;
    while (width > kStereoSideLimit) {
        width *= kShrinkStep;
        height *= kShrinkStep;
    }
    Picture result = NewPicture(WholeSide(width), WholeSide(height));
    const double halfWidth = result.width() / 2.0;
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, halfWidth, result.height()), cross ? right : left);
    painter.drawImage(QRectF(halfWidth, 0, halfWidth, result.height()), cross ? left : right);
    return result;
}

/// Code 9: each view squeezed to half height, in the left view's size.
Picture TopAndBottomHalf(const Picture &left, const Picture &right)
{
    Picture result = NewPicture(left.width(), left.height());
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, left.width(), left.height() / 2.0), left);
    painter.drawImage(QRectF(0, left.height() - right.height() / 2.0, right.width(), right.height() / 2.0), right);
    return result;
}

/// Code 10: the views one above the other, 45 rows apart, at their own size while the height allows.
Picture TopAndBottomFull(const Picture &left, const Picture &right)
{
    const int height = 2 * left.height() + kTopBottomGap;
    if (height <= kStereoSideLimit) {
        Picture result = NewPicture(left.width(), height);
        QPainter painter(&result);
        painter.drawImage(0, 0, left);
        painter.drawImage(0, height - right.height(), right);
        return result;
    }
    double width = left.width();
    double views = 2.0 * left.height();
    while (views + kTopBottomGap > kStereoSideLimit) {
        width *= kShrinkStep;
        views *= kShrinkStep;
    }
    // An even whole part lets both views take the same number of rows.
    if (int(views) % 2 == 1)
        views += 1.0;
    Picture result = NewPicture(WholeSide(width), WholeSide(views + kTopBottomGap));
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, width, views / 2.0), left);
    painter.drawImage(QRectF(0, views / 2.0 + kTopBottomGap, width, views / 2.0), right);
    return result;
}

Picture Combine(const Picture &left, const MovedPicture &right, int code)
{
    RequirePicture(left, "The left picture");
    RequirePicture(right.picture, "The right picture");
    const bool large = IsLargePair(left, right.picture);
    switch (code) {
    case int(GlassesCode::RedBlue):
    case int(GlassesCode::YellowBlue):
    case int(GlassesCode::BlueRed):
    case int(GlassesCode::BlueYellow): {
        if (large)
            return BufferPath(left, right, code);
        Picture result = ChannelPath(left, right, code);
        return result.isNull() ? GlassesConvertNonMBS(left, right, code) : result;
    }
    case int(GlassesCode::GreenMagenta):
        return CombineByGlassesCode(left, right, code);
    case int(GlassesCode::SideBySideParallelFull):
    case int(GlassesCode::SideBySideCrossFull):
    case int(GlassesCode::SideBySideParallelHalfWidth):
    case int(GlassesCode::SideBySideCrossHalfWidth):
        return SideBySide(left, Placed(right), code);
    case int(GlassesCode::TopAndBottomHalf):
        return TopAndBottomHalf(left, Placed(right));
    case int(GlassesCode::TopAndBottomFull):
        return TopAndBottomFull(left, Placed(right));
    default: {
        Picture result = ChannelPath(left, right, int(GlassesCode::RedBlue));
        return result.isNull() ? ConvertErrorOver(left) : result;
    }
    }
}

} // namespace

bool IsLargePair(const Picture &left, const Picture &right)
{
    return left.width() > kLargePairSide || left.height() > kLargePairSide || right.width() > kLargePairSide ||
           right.height() > kLargePairSide;
}

Picture GlassesConvertMBS(const Picture &left, const Picture &right, int code)
{
    try {
        return Combine(left, right, code);
    } catch (const std::exception &) {
        return ConvertErrorCopy();
    }
}

Picture GlassesConvertMBS(const Picture &left, const Picture &right, int code, QPoint rightOffset)
{
    try {
        if (rightOffset.isNull())
            return Combine(left, right, code);
        // Moving a view lays it over white; an opaque view is read as it is.
        return Combine(left, MovedPicture(ConvertPictureTo32Bit(AsRgb32(right)), rightOffset), code);
    } catch (const std::exception &) {
        return ConvertErrorCopy();
    }
}

} // namespace Module1
