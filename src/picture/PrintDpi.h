#pragma once

#include "Picture.h"

#include <QSize>

/// @brief Printing at a fixed physical size: 72 picture pixels to the inch, whatever the printer's
///        resolution.
namespace modPrint96 {

/// The size of a `size` picture rescaled from 72 to `dpi` pixels per inch: each side times dpi / 72,
/// truncated toward zero.
QSize ConvertedSize(QSize size, double dpi);

/// A new 32-bit picture: `pic` drawn scaled into ConvertedSize(pic.size(), dpi). `pic` is not changed.
/// @throws NilObjectException for no picture; OutOfBoundsException when a side comes out below 1 or
///         above 32767.
Picture ConvertToDPI(const Picture &pic, double dpi);

} // namespace modPrint96
