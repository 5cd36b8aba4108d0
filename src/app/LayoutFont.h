#pragma once

#include <QFont>

/// The window layouts were drawn at 72 pixels per inch, where a point is a pixel: a caption of
/// `points` fits the control it was laid out for only when drawn `points` pixels high.
inline QFont LayoutFont(QFont font, int points)
{
    font.setPixelSize(points);
    return font;
}
