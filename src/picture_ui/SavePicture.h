#pragma once

#include "picture/Picture.h"

#include <QString>

/// Writes `pic` to `path` as WritePictureFile does, away from the window's thread (WindowWork), for a
/// save the user asked for: when the system refuses the file (no space, no permission, a folder gone),
/// a stop message names the file and the reason, and the answer is false. Any earlier file stays as it
/// was.
/// @throws What WritePictureFile throws for faults of the program (no picture, a picture that does not
///         encode): those go to the error report.
bool SavePictureFile(const Picture &pic, const QString &path, const char *format, int quality = -1);

namespace Module1 {

/// Asks for a file name in the save dialog (types JPEG, Bitmap, PNG; `defaultName` proposed) and
/// writes `pic` there before returning. The format is the one the name's extension names (".jpg",
/// ".bmp", ".png", ".tif" ...); a name whose extension names none of those is written in the format of
/// the type chosen in the dialog, with that type's extension added. `quality` is the JPEG quality.
///
/// Gives true when the picture was written, false when the user cancelled (nothing written) or the
/// system refused the file (told to the user as SavePictureFile does; any earlier file stays as it was).
/// @throws NilObjectException for no picture, OutOfBoundsException for a quality outside -1..100, and
///         RuntimeException for a picture that does not encode.
bool ExportThisImageNoQT(const Picture &pic, const QString &defaultName, int quality);

/// The windows' "Save Picture": ExportThisImageNoQT with its arguments in this order.
bool mSavePicture(const Picture &pic, int quality, const QString &defaultName);

} // namespace Module1
