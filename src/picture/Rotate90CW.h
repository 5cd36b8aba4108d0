#pragma once

#include "Picture.h"

namespace Module1 {

/// The picture turned a quarter turn clockwise: a new plain 32-bit picture of height x width whose pixel
/// (X, Y) is the source's (Y, height - 1 - X). On any failure, a nil picture included, the shared
/// conversion-error picture itself.
Picture Rotate90CW(const Picture &picture);

} // namespace Module1
