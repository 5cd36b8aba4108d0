#pragma once

#include "BandStream.h"
#include "picture/Picture.h"

#include <QByteArray>

/// Whether EncodeJpegTo takes `picture`: Format_RGB32 or Format_ARGB32. The caller writes any other
/// picture with Qt's writer.
bool JpegEncoderTakes(const Picture &picture);

/// The bytes of a baseline JPEG file holding `picture` (Format_RGB32, or Format_ARGB32 whose alpha is
/// dropped), encoded by libjpeg-turbo with the settings of Qt's JPEG writer: `quality` 0..100 (below 0,
/// libjpeg's default of 75), 4:2:0 chroma, standard Huffman tables, the JFIF density of the picture's
/// resolution, its text as comments and its colour profile. The pixels decoded from it are those
/// decoded from Qt's file.
///
/// The picture is cut into bands of whole rows of 8 x 8 blocks that are encoded at once on the thread
/// pool and joined with restart markers, which every JPEG decoder reads. The file's bytes go to `sink` in
/// order, on the calling thread, each band's as soon as the bands before it have gone (see StreamBands),
/// with at most two bands a thread under way or waiting for their turn. So the encode holds besides the
/// picture about 4 MB a thread at most (a band of half a million pixels being encoded, and the encoded
/// bands waiting), whatever the picture's size.
///
/// False for a picture it does not take (see JpegEncoderTakes), when libjpeg fails (its memory runs out),
/// or when `sink` refuses bytes: what it was given until then is no whole file.
/// @note Safe to call from several threads at once.
bool EncodeJpegTo(const Picture &picture, int quality, const ByteSink &sink);

/// The file EncodeJpegTo gives, in one array: the same bands handed on in the same order, but all of them
/// encoded at once first, so that the array is made at its size at once; the bands and the file are then
/// held together. Nothing (an empty array) where EncodeJpegTo gives false.
/// @note Safe to call from several threads at once.
QByteArray EncodeJpeg(const Picture &picture, int quality);
