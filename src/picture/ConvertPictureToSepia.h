#pragma once

#include "Picture.h"

namespace Module1 {

/// The picture tinted sepia; when the filter fails, `picture` itself.
/// @throws NilObjectException for a nil picture.
Picture ConvertPictureToSepia(const Picture &picture);

} // namespace Module1
