#pragma once

#include "picture/Picture.h"

/// @brief Degrees in one radian as the stereo-pair window has always converted typed angles:
///        180 / 3.1415926, not 180 / pi.
/// @note Kept so that an angle turns a picture by exactly the amount it always has; the difference
///       from 180 / pi is below a thousandth of a pixel on the largest picture.
constexpr double kDegreesPerRadian = 57.295780490442965;

/// @brief Turns `picture` by `degrees` inside its own frame: the turned picture is centred in a new
///        plain 32-bit picture of the same width and height, what falls outside is cut off, and what
///        it does not cover is white.
///
/// A positive angle turns clockwise on screen, a negative one the other way. Pixels are sampled
/// bilinearly from the centre of each result pixel, so 0 degrees gives back identical pixels and a
/// quarter turn of an even-sided picture moves whole pixels.
///
/// @param degrees any number a user can type; an angle that is not finite (hundreds of digits read as
///        infinity) turns nothing, and the picture comes back as it was.
/// @note `picture` is not changed. The stereo-pair window calls this with the angle typed into the
///       "Rotate Degrees" dialog.
/// @throws NilObjectException for a nil picture, OutOfBoundsException when the result cannot be
///         allocated.
Picture RotatePictureByDegrees(const Picture &picture, double degrees);
