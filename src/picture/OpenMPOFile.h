#pragma once

#include <QString>

namespace Module1 {

/// Reads the MPO file at `file` and hands its first two pictures over as the left view (gPicture) and
/// the right view (gPicture2), each normalised to a plain 32-bit picture.
///
/// Gives false when the file cannot be opened, is not an MPO file (after telling the user, icon 2:
/// "<name> - Invalid MPO File. Lacking Header." or "... Not enough headers."), or a view does not
/// decode. Views that the file's index names but that do not decode are looked for again as in a
/// file without an index. Both views decode at once, each as soon as its first bytes are read.
/// gPicture and gPicture2 change only when both views decoded.
/// @throws RuntimeException when the opened file cannot be read or is larger than 1 GB.
bool OpenMPOFile(const QString &file);

} // namespace Module1
