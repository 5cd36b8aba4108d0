#pragma once

#include "Picture.h"

namespace Module1 {

/// A grey picture of the same size: mode 0 from all channels, 1 from red, 2 from green, 3 from blue
/// alone. Any other mode gives a white picture. When the grey filter fails, mode 0 gives an untinted
/// colour copy and modes 1 to 3 the chosen channel as grey.
/// @throws NilObjectException for a nil picture.
Picture ConvertPictureToBW(const Picture &picture, int mode);

} // namespace Module1
