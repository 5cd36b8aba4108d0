#pragma once

#include "picture/Picture.h"

#include <QByteArray>

/// @brief Pictures and files the benchmarks make for themselves.

/// A picture that compresses like a camera photograph: smooth light, hard-edged shapes and sensor-like
/// grain. `shift` moves the scene sideways, as the other eye sees it; `seed` changes the grain.
Picture SyntheticPhoto(int width, int height, int shift, quint32 seed);

/// The bytes of a JPEG file holding `picture`, written by Qt's writer.
QByteArray JpegBytes(const Picture &picture, int quality);

/// A two-view MPO file as cameras write it: each view a JPEG with an Exif segment, the first with a
/// multi-picture index that names both.
QByteArray TwoViewMpo(const QByteArray &leftJpeg, const QByteArray &rightJpeg);
