#pragma once

#include "picture/Picture.h"

#include <QSize>

class QPainter;

/// @brief Where a picture goes in a preview area: stretched over the whole area when it is at least as
///        large both ways, otherwise reduced in 5 % steps until it lies strictly inside (a picture that
///        already does keeps its size) and centred.
struct DepthPreviewFit
{
    bool stretch = false; ///< fills the whole area; the other fields are unused
    int width = 0;        ///< fitted size
    int height = 0;
    double x = 0; ///< top-left corner; halves are kept
    double y = 0;
    int steps = 0; ///< how many 5 % steps the fit took
};

/// The fit of a pictureSize picture in an areaSize area.
/// @note Each step truncates toward zero, but no side drops below 1: a 3 x 500 picture in 320 x 240 keeps
///       a one-pixel width while its height goes on shrinking. The steps also stop when they change
///       nothing (an area with a side of 1), so no fit can spin.
DepthPreviewFit FitDepthPreview(QSize areaSize, QSize pictureSize);

/// What an empty preview shows.
enum class EmptyPreview
{
    ClickToLoad, ///< the input areas: the placeholder with "Click to load image."
    White,       ///< the result area: plain white
};

/// Paints a whole preview area of `size`: the picture fitted (or the empty look), then a black frame.
/// Nothing is painted on an area with a side of 0.
void PaintDepthPreview(QPainter &g, QSize size, const Picture &picture, EmptyPreview empty);
