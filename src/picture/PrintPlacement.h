#pragma once

#include <QRectF>
#include <QSize>
#include <QSizeF>

/// Where a picture of `picture` pixels is drawn on a page whose drawing area is `page` dots at
/// `resolution` dots per inch.
///
/// Fitted to the page, the picture keeps its proportions: one no larger than the page grows by steps
/// of 2 % to the last step that still fits, a larger one shrinks by steps of 2 % until it fits, and
/// either is centred; nothing is rounded. Otherwise it has its size at 72 pixels to the inch (the
/// size modPrint96::ConvertedSize gives at that resolution) and is centred when it is smaller than
/// the page on both sides, else placed at the corner, where whatever passes the page is lost.
/// @throws OutOfBoundsException when fitting to a page that has a side of 0 or less.
QRectF PrintRectangle(QSize picture, QSizeF page, int resolution, bool fitToPage);
