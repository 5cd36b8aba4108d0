#pragma once

#include "GlassesCodes.h"
#include "Picture.h"

#include <QPoint>

namespace Module1 {

/// Views with a side above this make a large pair, which the colour pairs 0 to 3 combine in an RGB
/// buffer; 4000 itself is not large.
constexpr int kLargePairSide = 4000;

/// Output width of the side-by-side layouts and output height of "Top and Bottom - Full" are held to
/// this by shrinking in steps of 2 %.
constexpr int kStereoSideLimit = 9000;

/// Rows between the two views of "Top and Bottom - Full".
constexpr int kTopBottomGap = 45;

/// True when any side of either view is above kLargePairSide.
bool IsLargePair(const Picture &left, const Picture &right);

/// The stereo combiner: the two views of a pair made into one new plain 32-bit picture, an anaglyph for
/// the colour pairs (codes 0 to 4) or a layout (codes 5 to 10); any other code gives the red / blue
/// anaglyph. Neither view is changed.
///
/// Sizes: codes 0, 1 and 4 the left view's; codes 2 and 3 the left view's, or on a large pair the right
/// view's. Views of different sizes are read safely: a view's pixels outside it count as white.
///
/// Never fails with a picture: a nil view or any other failure gives a copy of the conversion-error
/// picture (for an unknown code whose combination fails, a copy of the left view with the error picture
/// drawn over it).
/// @throws only when the conversion-error picture cannot be drawn either.
Picture GlassesConvertMBS(const Picture &left, const Picture &right, int code);

/// GlassesConvertMBS of the left view and the right view moved by `rightOffset` inside its own frame
/// (which keeps the right view's size): what moves past an edge is lost, what the right view no longer
/// covers is white, and a right view with an alpha channel is first laid over white. The colour pairs
/// read the right view at its offset, so no moved copy is made; the layouts get one.
/// @throws only when the conversion-error picture cannot be drawn.
Picture GlassesConvertMBS(const Picture &left, const Picture &right, int code, QPoint rightOffset);

} // namespace Module1
