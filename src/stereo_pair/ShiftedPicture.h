#pragma once

#include "picture/Picture.h"

/// `picture` moved by (x, y) inside its own frame: pixels moved past an edge are lost and the strips
/// uncovered at the opposite edges are white (what PlacedPicture gives for the same frame).
/// @note Pass a picture nobody else holds (std::move a fresh result in) and its own pixels are moved in
///       place, with no second picture of that size; a shared picture is left alone and copied.
/// @throws NilObjectException for no picture, OutOfBoundsException when a copy cannot be made.
Picture ShiftedPicture(Picture picture, int x, int y);
