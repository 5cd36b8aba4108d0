#pragma once

#include "picture/Picture.h"

#include <QByteArray>
#include <QString>

/// @brief Pictures and files the benchmarks make for themselves.

/// A picture that compresses like a camera photograph: smooth light, hard-edged shapes and sensor-like
/// grain. `shift` moves the scene sideways, as the other eye sees it; `seed` changes the grain.
Picture SyntheticPhoto(int width, int height, int shift, quint32 seed);

/// @brief Two views of a sharp pattern, the right one's colours moved along: cheap to make, and no two
/// neighbouring pixels alike, so no pass over them can skip work.
struct PatternPair
{
    Picture left;
    Picture right;
};

/// The pattern pair of the given size, made on first use and kept until the program ends.
const PatternPair &Patterns(int width, int height);

/// A 6000 x 4000 document whose neighbouring pixels all differ, made on first use and kept until the
/// program ends: what the window benchmarks open.
const Picture &DocumentPicture();

/// The bytes of a JPEG file holding `picture`, written by Qt's writer.
QByteArray JpegBytes(const Picture &picture, int quality);

/// A two-view MPO file as cameras write it: each view a JPEG with an Exif segment, the first with a
/// multi-picture index that names both.
QByteArray TwoViewMpo(const QByteArray &leftJpeg, const QByteArray &rightJpeg);

/// The same two views without the index: a reader finds them by searching the whole file for where
/// each begins. `trailing` zero bytes follow the right view.
QByteArray TwoViewMpoWithoutIndex(const QByteArray &leftJpeg, const QByteArray &rightJpeg, qsizetype trailing = 0);

/// The bytes of a PNG file holding `picture` as one grey channel (a depth map, a scan), by Qt's writer.
QByteArray GreyPngBytes(const Picture &picture);

/// Writes `bytes` as the whole of the file at `path`; false when the file cannot be written.
bool WriteBytes(const QString &path, const QByteArray &bytes);
