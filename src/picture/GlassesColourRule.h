#pragma once

#include "ChannelMerge.h"
#include "GlassesCodes.h"

namespace Module1 {

/// Which channels of the colour pairs come from the left view: the bits set here are the left view's,
/// the others the right view's. Index by code 0 to 4.
inline constexpr QRgb kLeftChannelMask[kLastColourPairCode + 1] = {
    0x00FF0000u, // red / blue: red from the left
    0x00FFFF00u, // yellow / blue: red and green from the left
    0x0000FFFFu, // blue / red: green and blue from the left
    0x000000FFu, // blue / yellow: blue from the left
    0x0000FF00u, // green / magenta: green from the left
};

/// The colour rule of the anaglyphs: `first` is what the left eye is to see, `second` what the right
/// eye is to see. Codes 0 to 4 give an opaque colour with each channel from one of them; code 5 (grey
/// fill) gives `first` unchanged, alpha included; any other code gives opaque white.
constexpr QRgb GlassesConvert(QRgb first, QRgb second, int code) noexcept
{
    if (code >= 0 && code <= kLastColourPairCode) {
        const QRgb mask = kLeftChannelMask[code];
        return 0xFF000000u | (first & mask) | (second & ~mask & 0x00FFFFFFu);
    }
    if (code == kGrayFillCode)
        return first;
    return 0xFFFFFFFFu;
}

/// A new plain 32-bit picture of the left view's size whose every pixel is GlassesConvert of the two
/// views' pixels at the same place; right-view pixels outside the right view (moved or not) count as
/// white.
/// @throws NilObjectException for a nil view, OutOfBoundsException when the picture cannot be made.
Picture CombineByGlassesCode(const Picture &left, const MovedPicture &right, int code);

/// CombineByGlassesCode that answers a failure (a nil view, a picture that cannot be made) with a copy of
/// the left view with the conversion-error picture drawn over it, or, with no left view, a copy of the
/// conversion-error picture.
/// @throws only when the conversion-error picture cannot be drawn either.
Picture GlassesConvertNonMBS(const Picture &left, const MovedPicture &right, int code);

} // namespace Module1
