#pragma once

#include "SelectionClass.h"
#include "TemporaryPictureFile.h"

#include "picture/Picture.h"

#include <functional>

/// @brief The Convert step of the single-image window as a function over pictures: inside the selected
///        region the left-eye channels are shifted sideways by the depth through the colour rule, or
///        the region is painted with the grey of the depth.
namespace DepthConversion {

/// The grey that encodes `depth` on a slider from -`maximum` to `maximum`: 255 / (2 maximum) × (depth +
/// maximum), truncated (-10 → 0, -1 → 114, 0 → 127, 1 → 140, 10 → 255 for a maximum of 10).
QRgb CalcDepthColor(int depth, int maximum);

struct Settings
{
    /// Pixel columns the left-eye channels move to the right (to the left when negative).
    int depth = 1;
    /// The colour pair 0 to 4, or the grey fill 5.
    int code = 0;
    /// The blur radius of the mask's edge; 0 for a sharp edge.
    int feather = 0;
    /// The grey of the grey fill.
    QRgb grey = 0xFF7F7F7Fu;
};

/// `picture` with the region of `selections` (points of this picture) converted. Only the selections'
/// box and the blur's reach around it are worked on.
/// @throws NilObjectException for a nil picture, OutOfBoundsException when a picture cannot be made,
///         RuntimeException when the mask cannot be feathered.
Picture Convert(const Picture &picture, const Selections &selections, const Settings &settings);

/// Convert, with `picture` written to a temporary PNG file meanwhile, for undoing it. A file that cannot
/// be written leaves no undo copy (`undo` names none); the conversion goes on.
struct Converted
{
    Picture picture;
    TemporaryPictureFile undo;
};
Converted ConvertKeepingUndo(const Picture &picture, const Selections &selections, const Settings &settings);

} // namespace DepthConversion
