#pragma once

#include <QString>

/// @brief The numbers of the "Size Image" dialog apart from its widgets: the memory estimate caption,
///        the proportional derivation of one side from the other, the key filter and the size check.
/// @note Memory is counted at 2.875 bytes a pixel, with 1000 bytes to the kilobyte and 1000 kilobytes to
///       the megabyte.
namespace ImageSizeRules {

/// The estimate of a picture of `width` x `height` in whole bytes (the pixel count times 2.875,
/// truncated).
double MemoryBytes(double width, double height);

/// A size in bytes as the caption shows it: whole kilobytes below 1000 KB ("883 KB"), else megabytes
/// with at most two decimals ("2.3 MB", "1.92 MB"); never below "1 KB".
QString MemoryText(double bytes);

/// The caption of the dialog's frame for the typed width and height of a picture that came in at
/// `width` x `height`: the incoming estimate alone while the fields hold exactly that size, otherwise
/// the typed size's estimate followed by " (was " and the incoming one: "368 KB (was 2.3 MB)".
QString MemoryCaption(int width, int height, double typedWidth, double typedHeight);

/// The other side while the proportions are kept: `derived` (already the whole number from the typed
/// side), at least 1, but 0 when the typed side reads 0 (an empty or non-numeric field).
int ProportionalSide(int derived, double typed);

/// True when a key that adds text is refused: the field already reads 9999 or more, or below 0.
/// Editing keys (Backspace, Delete, arrows) always pass, so such a field can still be corrected.
bool RefusesKey(double fieldValue, bool addsText);

/// The message that refuses the typed size, or an empty text when it can be made: both sides at least 1
/// and both below 4000.
QString SizeProblem(double width, double height);

} // namespace ImageSizeRules
