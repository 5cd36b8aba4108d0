#pragma once

#include "picture/Picture.h"

#include <QString>

/// The random-dot picture's size.
constexpr int kRandomPictureWidth = 1024;
constexpr int kRandomPictureHeight = 768;

/// A 1024 x 768 picture in which, pixel by pixel, a throw of 1 to 6 below 4 paints a grey of a random
/// level 0 to 255 and the others leave the new picture's white: about half the pixels are random grey
/// dots. The same seed gives the same picture.
Picture RandomDotPicture(quint32 seed);

/// The folder the depth-map open dialog starts in: "Samples/Depthmaps" in `dataFolder` when it exists,
/// otherwise empty (the dialog starts where the system places it).
QString DepthmapSamplesFolder(const QString &dataFolder);

/// The save name a picture file gives: its name up to the first "." and " Anaglyph".
QString AnaglyphNameFor(const QString &file);
