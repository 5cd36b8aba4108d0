#pragma once

#include <array>
#include <cstdint>

/// Depth sliders run 1 to 10; the largest shift is twice the slider.
constexpr int kMinDepthSlider = 1;
constexpr int kMaxDepthSlider = 10;

/// The sideways shift of one depth-map pixel, indexed by r + g + b (0 to 765).
using DepthShiftTable = std::array<std::int8_t, 766>;

/// The shift of a depth-map pixel whose channels sum to `sum` at depth slider `depth`, in the double
/// arithmetic the batch conversion shares: d = trunc(sum / 3.0), step = 255.0 / (M + 1), shift =
/// trunc(d / step) - M with M = 2 x depth. Black shifts by -M, white by +1 (0 at depth 6, where the
/// double quotient falls just below M + 1).
int DepthShift(int sum, int depth);

/// DepthShift for every sum at one depth, so that the walk pays one look-up per pixel.
/// @throws OutOfBoundsException for a depth outside 1 to 10.
DepthShiftTable MakeDepthShiftTable(int depth);
