#pragma once

#include "picture/Picture.h"

#include <QRectF>
#include <QSize>
#include <QSizeF>

class QWidget;

/// Where a picture of `picture` pixels made for `sourceDpi` pixels per inch lies on a page whose
/// drawing area is `page` dots at `resolution` dots per inch: at its physical size (picture / sourceDpi
/// inches), centred when it is smaller than the page both ways, else at the corner.
QRectF PhysicalPrintRectangle(QSize picture, int sourceDpi, QSizeF page, int resolution);

/// Prints `pic` at its physical size for `sourceDpi` (72 to 1200) once per copy chosen in the print
/// dialog, each copy on its own page, at no more than `sourceDpi` printer dots per inch. Asks for the
/// page setup first when none is kept; a cancelled print dialog prints nothing.
/// @throws OutOfBoundsException for a sourceDpi outside 72..1200, NilObjectException for no picture,
///         RuntimeException when the printer fails.
void PrintAtPhysicalSize(const Picture &pic, QWidget *win, int sourceDpi);
