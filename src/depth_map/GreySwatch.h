#pragma once

// The framed grey patches beside the depth-map windows' grey sliders, which show the level a slider
// stands for.

#include <QRect>
#include <QRgb>

class QFrame;
class QWidget;

/// A swatch of `grey` at `place`, in a one-pixel black frame.
QFrame *MakeGreySwatch(QWidget *parent, const QRect &place, int grey);

/// Shows `grey` on `swatch`, whether or not it is enabled.
void SetSwatchGrey(QFrame *swatch, int grey);

/// The grey `swatch` shows.
QRgb SwatchColor(const QFrame *swatch);
