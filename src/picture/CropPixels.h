#pragma once

#include "CropGeometry.h"
#include "Picture.h"

/// @brief The pixel work of the stereo-pair crop dialog: its preview, the drawn selection and the cut.

/// `picture` scaled to `size` on a new plain 32-bit picture (a picture with alpha lands on white).
Picture PreviewLayer(const Picture &picture, QSize size);

/// The two layers of a pair seen one through the other: `second` at mask grey 127 (opacity 128 of 255)
/// over `first`. Two equal layers give that picture back unchanged.
/// @throws OutOfBoundsException when the layers differ in size.
Picture ComposeCropPreview(const Picture &first, const Picture &second);

/// The pixels of `preview` under `selection`, clipped to the preview, with the selection drawn on them:
/// green at opacity 119 of 255 inside and an opaque green outline one pixel wide. The result covers
/// selection.rect() & preview.rect() and is nil when that is empty.
Picture ShadeSelection(const Picture &preview, const CropSelection &selection);

/// The part of `source` inside `area`, unscaled, drawn onto a new plain 32-bit picture of the area's
/// size: the pixels that lie outside the source, and what shows through a see-through source, stay white.
/// @throws OutOfBoundsException when the area's size is not a valid picture size.
Picture CutOut(const Picture &source, const QRect &area);
