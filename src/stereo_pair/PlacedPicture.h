#pragma once

#include "picture/Picture.h"

/// A new white width x height picture holding `source` unscaled with its top-left corner at (x, y),
/// clipped to the frame. Pixels moved past an edge are lost; what the source does not cover stays white.
/// This is the shift of the right view by the offsets, the padding of a pair to one size and the fit of
/// a second view into the first view's frame. A source with an alpha channel is laid over white.
/// @throws NilObjectException for no source, OutOfBoundsException for a bad frame size.
Picture PlacedPicture(const Picture &source, int width, int height, int x, int y);
