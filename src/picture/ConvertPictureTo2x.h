#pragma once

#include "Picture.h"

#include <QSize>

namespace Module1 {

/// The size ConvertPictureTo2x makes: the picture's size with the chosen sides doubled, then shrunk in
/// steps (both sides each step, each truncated) until it is within the limit: with allowLarge, sides
/// of at most 10000 by steps of 3 %; otherwise sides below 4000 by steps of 2 %. No side goes below 1.
QSize DoubledSize(QSize size, bool doubleWidth, bool doubleHeight, bool allowLarge);

/// A new plain 32-bit picture of DoubledSize with `picture` drawn scaled into it.
/// @throws NilObjectException for a nil picture.
Picture ConvertPictureTo2x(const Picture &picture, bool doubleWidth, bool doubleHeight, bool allowLarge);

} // namespace Module1
