#pragma once

#include <QRect>
#include <QSize>

/// Where the full-screen viewer draws a picture on a screen of `screen`: the picture shrunk by steps of
/// 0.95 (width and height each truncated after every step) until it fits, never enlarged, and centred
/// with the offsets truncated, so an odd remainder goes to the right and the bottom.
/// @note Every side stays at least 1 pixel, so a degenerate screen cannot make the steps run forever.
QRect FitFullScreen(QSize picture, QSize screen);
