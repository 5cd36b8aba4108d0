#include "PreviewRule.h"

#include <algorithm>

PreviewPlacement PreviewRule(double canvasWidth, double canvasHeight, int pictureWidth, int pictureHeight)
{
    PreviewPlacement placement;
    if (!(canvasWidth > pictureWidth || canvasHeight > pictureHeight)) {
        placement.stretch = true;
        return placement;
    }
    int w = pictureWidth;
    int h = pictureHeight;
    // Stops at 1 x 1 as well, so a canvas too small for any picture cannot make the loop spin.
    while (!(canvasWidth > w && canvasHeight > h) && (w > 1 || h > 1)) {
        w = std::max(1, static_cast<int>(w * 0.95));
        h = std::max(1, static_cast<int>(h * 0.95));
    }
    placement.width = w;
    placement.height = h;
    placement.x = (canvasWidth - w) / 2;
    placement.y = (canvasHeight - h) / 2;
    return placement;
}
