#pragma once

#include "Picture.h"

/// @brief What a failed picture operation gives in place of its result. The shared placeholder
///        (Module1::ConvertErrorPicture) is only ever drawn from, never painted on.

/// A new plain 32-bit picture of the placeholder's size showing the placeholder.
/// @throws when the placeholder is missing or the picture cannot be made: the caller's failure ends there.
Picture ConvertErrorCopy();

/// A new plain 32-bit copy of `picture` with the placeholder drawn scaled over its whole area.
/// @throws as ConvertErrorCopy, or NilObjectException for a nil picture.
Picture ConvertErrorOver(const Picture &picture);
