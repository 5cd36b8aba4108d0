#pragma once

#include "Picture.h"

namespace Module1 {

/// A new plain 32-bit picture of the same size with `picture` drawn into it (transparent parts show
/// white); nil for a nil picture. Every loaded picture goes through it.
Picture ConvertPictureTo32Bit(const Picture &picture);

/// A new picture with an alpha channel, of the same size, on which every opaque pure white pixel is
/// fully transparent and every other pixel is kept exactly, its alpha included.
/// @throws NilObjectException for a nil picture.
Picture Transparent(const Picture &picture);

} // namespace Module1
