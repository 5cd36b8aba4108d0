/*
 * Shrinks in whole steps, then centres.
 */
#include "FullScreenGeometry.h"

#include <algorithm>

QRect FitFullScreen(QSize picture, QSize screen)
{
    const int a = screen.width();
    const int b = screen.height();
    int c = picture.width();
    int d = picture.height();
    while ((c > a || d > b) && (c > 1 || d > 1)) {
        // 1010 x 510 on 960 x 600 becomes 959 x 484 at (0, 58).
        c = std::max(1, static_cast<int>(c * 0.95));
        d = std::max(1, static_cast<int>(d * 0.95));
    }
    return QRect((a - c) / 2, (b - d) / 2, c, d);
}
