#pragma once

#include <QSize>

#include <optional>

class QIODevice;

/// The size a JPEG picture declares in its frame header, read from `device` at its current position
/// through the header segments alone, skipping their contents; std::nullopt when no frame header comes
/// before the first scan, the bytes end first, or the picture declares a side of 0.
/// @note Reads at most the header segments and never a picture's data, whatever the file's size.
std::optional<QSize> JpegDeclaredSize(QIODevice &device);
