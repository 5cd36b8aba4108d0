#pragma once

#include "picture/Picture.h"

#include <QByteArray>

/// The bytes of a baseline JPEG file holding `picture` (Format_RGB32, or Format_ARGB32 whose alpha is
/// dropped), encoded by libjpeg-turbo with the settings of Qt's JPEG writer: `quality` 0..100 (below 0,
/// libjpeg's default of 75), 4:2:0 chroma, standard Huffman tables, the JFIF density of the picture's
/// resolution, its text as comments and its colour profile. The pixels decoded from it are those
/// decoded from Qt's file.
///
/// The picture is cut into bands of whole rows of 8 x 8 blocks that are encoded at once on the thread
/// pool and joined with restart markers, which every JPEG decoder reads.
///
/// Gives nothing (an empty array) for a picture of any other format, or when libjpeg fails: the caller
/// writes it with Qt's writer.
/// @note Safe to call from several threads at once.
QByteArray EncodeJpeg(const Picture &picture, int quality);
