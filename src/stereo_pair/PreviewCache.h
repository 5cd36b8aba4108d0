#pragma once

#include "picture/Picture.h"

#include <QSize>

class QPainter;

/// @brief Draws a picture on a preview canvas by the preview rule, keeping the scaled picture from one
///        paint to the next: a large picture is scaled once per picture and canvas size, not per paint.
/// @note The key is the picture's cacheKey, which Qt changes whenever the pixels change, so a picture
///       replaced or edited in place is never shown stale.
class PreviewCache
{
public:
    /// Draws `picture` (not nil) on a canvas of `canvas` size: fitted and centred on white, or stretched
    /// over the whole canvas. The frame is the caller's.
    void Paint(QPainter &g, const QSize &canvas, const Picture &picture);

private:
    qint64 myKey = 0;
    QSize myTarget;
    Picture myScaled;
};
