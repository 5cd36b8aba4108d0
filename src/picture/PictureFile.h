#pragma once

#include "Picture.h"

#include <QByteArray>
#include <QString>

/// Reads a picture file, taking the format from the content, not the name (a .jps file is a JPEG).
/// The orientation tag is not applied: pictures come as stored. Gives nil when the file does not decode.
Picture LoadPicture(const QString &path);

/// Decodes a picture held in memory (for instance one view of an MPO file); nil when it does not decode.
Picture DecodePicture(const QByteArray &bytes);

/// Writes `picture` to `path` in `format` ("PNG", "JPEG", "BMP") through a QSaveFile, so a failed or
/// interrupted write leaves any earlier file in place. JPEG takes `quality` (0..100); PNG and BMP
/// ignore it.
/// @throws RuntimeException when the picture could not be written.
void WritePictureFile(const Picture &picture, const QString &path, const char *format, int quality = -1);

/// Raises Qt's decoder allocation limit so that pictures up to the 32767-pixel side limit load.
void AllowLargePictures();
