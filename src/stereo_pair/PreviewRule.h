#pragma once

/// @brief Where a picture goes on a preview canvas: stretched over the whole canvas when it is at least
///        as large as the canvas both ways, otherwise reduced in 5 % steps until it is strictly smaller
///        both ways (never enlarged) and centred.
struct PreviewPlacement
{
    bool stretch = false; ///< fills the whole canvas; the other fields are unused
    int width = 0;        ///< fitted size
    int height = 0;
    double x = 0; ///< top-left corner of the fitted picture; halves are kept, not rounded
    double y = 0;
};

/// The placement of a pictureWidth x pictureHeight picture on a canvasWidth x canvasHeight canvas.
/// @note Each step truncates toward zero, but a side never drops below 1: a picture far longer one way
///       than the other (10000 x 200 on 320 x 240) keeps a one-pixel side instead of vanishing.
PreviewPlacement PreviewRule(double canvasWidth, double canvasHeight, int pictureWidth, int pictureHeight);
