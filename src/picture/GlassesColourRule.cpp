/*
 * Builds an anaglyph by choosing, for each colour channel, which view supplies it, then merging
 * the three chosen sources. CombineByGlassesCode throws on failure; GlassesConvertNonMBS wraps it
 * and returns an error picture instead.
 */
#include "GlassesColourRule.h"

#include "ConvertErrorDrawing.h"

#include <exception>

namespace Module1 {

namespace {

// Where a view is absent from a channel it is never read, so either view may stand in.
ChannelSource ChannelFor(QRgb leftMask, int shift, const Picture &left, const MovedPicture &right)
{
    // Mask 0x00FFFF00 at shift 16 leaves 0xFF, so left supplies that channel; at shift 0 it leaves
    // 0, so right does.
    return (leftMask >> shift) & 0xFFu ? ChannelSource{left, shift} : right.Channel(shift);
}

} // namespace

Picture CombineByGlassesCode(const Picture &left, const MovedPicture &right, int code)
{
    RequirePicture(left, "The left picture");
    RequirePicture(right.picture, "The right picture");
    if (code >= 0 && code <= kLastColourPairCode) {
        const QRgb mask = kLeftChannelMask[code];
        return MergeChannels(ChannelFor(mask, kRedShift, left, right), ChannelFor(mask, kGreenShift, left, right),
                             ChannelFor(mask, kBlueShift, left, right), left.width(), left.height());
    }
    // The right view is unused here, yet a nil one has already been refused above.
    if (code == kGrayFillCode)
        return MergeChannels({left, kRedShift}, {left, kGreenShift}, {left, kBlueShift}, left.width(), left.height());
    return NewPicture(left.width(), left.height());
}

Picture GlassesConvertNonMBS(const Picture &left, const MovedPicture &right, int code)
{
    try {
        return CombineByGlassesCode(left, right, code);
    } catch (const std::exception &) {
        // A nil left view, itself one cause of the exception, leaves nothing to draw over.
        if (left.isNull())
            return ConvertErrorCopy();
        return ConvertErrorOver(left);
    }
}

} // namespace Module1
