#pragma once

#include "picture/Picture.h"

#include <QPoint>
#include <QSize>

#include <optional>
#include <utility>

/// @brief The small picture copies of the card maker's stereo pair: splitting a side-by-side picture,
///        the alignment shift baked into a picture, a view copied into a frame of another size.

namespace CardPair {

/// The two halves of a side-by-side picture, each Int(width / 2) wide and as high as it: the left
/// half from the first columns, the right half from the last ones (for an odd width the middle column
/// belongs to neither). Nothing for a picture one pixel wide, whose halves would be empty.
std::optional<std::pair<Picture, Picture>> SplitSideBySide(const Picture &picture);

/// A new picture of `picture`'s size holding it moved by `shift`: source (x, y) lands at (x + shift.x,
/// y + shift.y), what leaves the frame is lost and what nothing lands on is white.
Picture ShiftedWithinFrame(const Picture &picture, QPoint shift);

/// A new picture of `size` with `picture` at its own size in the top-left corner: a larger picture is
/// cut at the right and bottom, a smaller one leaves white.
Picture CopyIntoFrame(const Picture &picture, QSize size);

/// A new picture of `size` with the whole of `picture` drawn smoothly stretched over it (the dialogs'
/// previews).
Picture StretchedCopy(const Picture &picture, QSize size);

} // namespace CardPair
