#pragma once

#include "Picture.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <utility>

/// Reads a picture file, taking the format from the content, not the name (a .jps file is a JPEG).
/// The orientation tag is not applied: pictures come as stored. Gives nil when the file does not decode.
/// JPEG content comes as a plain 32-bit picture (see DecodeJpeg); other formats as Qt's reader gives
/// them.
Picture LoadPicture(const QString &path);

/// Decodes a picture held in memory (for instance one view of an MPO file); nil when it does not decode.
Picture DecodePicture(const QByteArray &bytes);

/// Loads two picture files at once, each as LoadPicture gives it.
std::pair<Picture, Picture> LoadPicturePair(const QString &left, const QString &right);

/// Makes two pictures at once: `left` on the calling thread, `right` on a pool thread. Decoding is
/// most of the time of loading a picture, and the two do not depend on each other.
/// @note An exception from either is thrown here once both have finished (the left one's first).
std::pair<Picture, Picture> MakeBothAtOnce(const std::function<Picture()> &left, const std::function<Picture()> &right);

/// Writes `picture` to `path` in `format` ("PNG", "JPEG", "BMP") through a QSaveFile, so a failed or
/// interrupted write leaves any earlier file in place. JPEG takes `quality` (0..100); PNG and BMP
/// ignore it.
/// @throws FileWriteException when the system refuses the file (no space, no permission, a folder gone),
///         RuntimeException when the picture does not encode, NilObjectException for no picture.
void WritePictureFile(const Picture &picture, const QString &path, const char *format, int quality = -1);

/// Raises Qt's decoder allocation limit so that pictures up to the 32767-pixel side limit load.
void AllowLargePictures();
