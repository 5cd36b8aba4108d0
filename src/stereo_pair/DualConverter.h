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

/// @brief Turns a stereo pair into its converted picture, keeping what it prepared from each view (the
///        grey or doubled left view, the grey right view) for the next conversion of the same views with
///        the same options: a slider step or a change of glasses only combines, reading the right view
///        at its new offset.
/// @note The views are recognised by their cacheKey, which changes with every change of their pixels, so
///       nothing stale is ever used. What is kept costs one picture per side, and only while black and
///       white or doubling is on; otherwise the views themselves are shared.
class DualConverter
{
public:
    /// The working pictures of a pair: only the right view moves, by whole pixels of its own, before any
    /// doubling (capped so that no side exceeds 10000); black and white follows the shift and the
    /// doubling, with one channel for both. Each keeps the size of its own view; neither view changes.
    WorkingPictures MakeWorkingPictures(const Picture &left, const Picture &right, const DualConvertOptions &options);

    /// The working pictures handed to the stereo combiner with the options' glasses code. Without
    /// doubling the moved right view is never made: the combiner reads the right view at its offset.
    Picture Convert(const Picture &left, const Picture &right, const DualConvertOptions &options);

private:
    /// A view as prepared for one set of options, with what it was prepared from.
    struct PreparedView
    {
        qint64 sourceKey = 0;
        bool doubleWidth = false;
        bool doubleHeight = false;
        bool blackAndWhite = false;
        int channel = 0;
        Picture picture;
    };

    /// `source` doubled (when `doubling`) and then grey as the options ask, from `cache` when it holds it.
    static Picture Prepare(PreparedView &cache, const Picture &source, bool doubling,
                           const DualConvertOptions &options);

    PreparedView myLeft;
    PreparedView myRight;
};
