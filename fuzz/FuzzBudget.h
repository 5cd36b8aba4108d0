#pragma once

#include <QtGlobal>

/// What the fuzz targets let a picture take when decoded: sixteen megapixels at four bytes a pixel.
/// A decode within it stays far below the fuzzers' malloc limit, so that what exceeds the limit is a
/// reader that allocates more than the size it declared, never a large picture that is what it says.
constexpr qint64 kFuzzBudgetBytes = qint64(16) * 1024 * 1024 * 4;
