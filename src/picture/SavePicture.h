#pragma once

#include "Picture.h"

#include <QString>

namespace Module1 {

/// Asks for a file name in the save dialog (types JPEG, Bitmap, PNG; `defaultName` proposed) and
/// writes `pic` there before returning. The format is the one the name's extension names (".jpg",
/// ".bmp", ".png", ".tif" ...); a name whose extension names none of those is written in the format of
/// the type chosen in the dialog, with that type's extension added. `quality` is the JPEG quality.
///
/// Gives true when the picture was written, false when the user cancelled (nothing written).
/// @throws RuntimeException when the picture cannot be written (any earlier file stays as it was),
///         NilObjectException for no picture, OutOfBoundsException for a quality outside -1..100.
bool ExportThisImageNoQT(const Picture &pic, const QString &defaultName, int quality);

/// The windows' "Save Picture": ExportThisImageNoQT with its arguments in this order.
bool mSavePicture(const Picture &pic, int quality, const QString &defaultName);

} // namespace Module1
