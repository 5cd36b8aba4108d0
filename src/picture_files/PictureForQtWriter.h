#pragma once

#include "picture/Picture.h"

/// `picture` in a form that Qt's writer of `format` ("BMP", "TIFF", "JPEG") writes with every byte
/// defined, and that reads back to the picture's pixels (alpha too, where the format keeps it). Qt's
/// writers write what a picture holds past its pixels: the ends of 1- and 8-bit rows (BMP), the bits
/// after a 1-bit row's last pixel (BMP, and TIFF, whose writer copies 1-bit rows into fresh memory bit
/// by bit), colour-table entries past the table (TIFF reads 256, JPEG one for each index a pixel holds;
/// BMP leaves such an index without a colour). The TIFF writer also drops the colours of a 1-bit
/// picture and the alpha of a palette.
/// - TIFF: a palette with any transparency goes as 32-bit with alpha; an opaque palette has 256
///   entries, those past its colours opaque black (written as zeros); a 1-bit picture stays 1-bit only
///   when it is black and white and its width a multiple of 8, else it goes as 8-bit grey (black and
///   white) or palette.
/// - BMP: 1-bit rows, and 8-bit rows of more than 16 colours, end in zeros (Qt writes fewer colours in
///   4 bits, from the pixels alone); grey goes as the palette of greys Qt would give it.
/// - Every format: a colour table covers each index the pixels hold, in the colour Qt draws a missing
///   entry in (opaque black; black and white for a 1-bit picture).
/// Any other picture, the 32-bit ones among them, is the picture itself: no copy is made.
/// Nil when memory runs out.
Picture PictureForQtWriter(const Picture &picture, const char *format);
