#pragma once

#include "picture/Picture.h"

#include <QRect>
#include <QSize>

#include <optional>

/// @brief How one picture holds both views of a stereo pair.
enum class CombinedLayout
{
    SideBySide,    ///< left view in the left half, right view in the right half
    TopBottomHalf, ///< left view above, right view below, the halves meeting in the middle
    TopBottomFull, ///< left view above, right view below, with a band of 45 rows between them
};

/// Rows of the band between the two views of a top/bottom-full picture (as the combiner makes it).
constexpr int kTopBottomFullBand = 45;

/// @brief Where the two views lie in a combined picture: one rectangle per view, of one size.
struct CombinedSplitRects
{
    QRect left;
    QRect right;
};

/// @brief The two views of a stereo pair, each a new plain 32-bit picture.
struct CombinedSplit
{
    Picture left;
    Picture right;
};

/// @brief The rectangles of the two views in a combined picture of `size`.
///
/// Each view is half the picture (less the band, for TopBottomFull), truncated to whole pixels: a
/// 1001-pixel-wide side-by-side picture gives two views 500 wide. The left view starts at the top-left
/// corner; the right view is the same size and ends at the far edge, so when the halves do not divide
/// evenly the one spare column or row in the middle belongs to neither view.
///
/// @return nothing when a view would be empty: a width of 1 (side by side), a height of 1 (top/bottom
///         half) or a height of 46 or less (top/bottom full).
std::optional<CombinedSplitRects> CombinedSplitGeometry(QSize size, CombinedLayout layout);

/// @brief Splits a combined stereo picture into its left and right view, as exact pixel copies.
///
/// `combined` is not changed. The window that opens a combined file shows "Error opening picture."
/// when this gives nothing, and keeps its pictures, title and save name as they were.
///
/// @return nothing for a nil picture or one too small to split (see CombinedSplitGeometry).
/// @throws OutOfBoundsException when the views cannot be allocated.
std::optional<CombinedSplit> SplitCombinedPicture(const Picture &combined, CombinedLayout layout);
