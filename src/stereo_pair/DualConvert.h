#pragma once

#include "picture/Picture.h"

/// @brief The options of one stereo-pair conversion, as the window's controls hold them.
struct DualConvertOptions
{
    int xAlignment = 0; ///< shift of the right view, in its own pixels; positive moves it right
    int yAlignment = 0; ///< positive moves it down
    bool doubleWidth = false;
    bool doubleHeight = false;
    bool blackAndWhite = false;
    int channel = 0; ///< black-and-white source: 0 all channels, 1 red, 2 green, 3 blue
    int glasses = 0; ///< glasses or layout code of the combiner
};

/// @brief The two pictures the combiner receives.
struct WorkingPictures
{
    Picture left;
    Picture right;
};

/// The working pictures of a pair: only the right view moves, by whole pixels of its own, before any
/// doubling (capped so that no side exceeds 10000); black and white follows the shift and the doubling
/// with one channel for both. Each keeps the size of its own view. Neither view is changed.
/// @note A view that needs no change is shared, not copied: with no doubling the left working picture is
///       the left view itself, and so is the right one at offset 0.
WorkingPictures MakeWorkingPictures(const Picture &left, const Picture &right, const DualConvertOptions &options);

/// The converted picture of a pair: its working pictures handed to the stereo combiner.
Picture ConvertDualPair(const Picture &left, const Picture &right, const DualConvertOptions &options);
