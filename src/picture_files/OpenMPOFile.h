#pragma once

#include "JpegDecode.h"
#include "MpoFrames.h"
#include "PictureBudget.h"
#include "picture/Picture.h"

#include <QString>

namespace Module1 {

/// What the reader holds besides the pictures while the views decode: the window it reads the file
/// through and each view's read buffer, whatever the file's size and wherever its views lie.
constexpr qint64 kMpoReaderBytes = 2 * kJpegReadBufferBytes + MpoBytes::kMostBytesAt;

/// @brief The two views of an MPO file, or why there are none.
struct MpoViews
{
    Picture left;
    Picture right;
    OpenFailure failure = OpenFailure::DoesNotDecode;
    /// How the views were looked for; LackingHeader or NotEnoughHeaders for a file that is no MPO file.
    MpoFrames::Found found = MpoFrames::Found::LackingHeader;
    /// For OtherFormat, the format the file's signature names (see PictureProbe).
    const char *otherFormat = nullptr;
};

/// @brief What an MPO file declares before anything is decoded.
struct MpoProbe
{
    PictureProbe probe; ///< bytes: both views' decodes summed, and what the reader holds besides
                        ///< (kMpoReaderBytes); size: the larger view's
    MpoFrames::Found found = MpoFrames::Found::LackingHeader;
};

/// Finds the two views of the MPO file at `file` as OpenMPOFile does and reads their declared sizes
/// from their headers, decoding nothing. Reads the first picture's header segments for its index, or,
/// where they hold no usable one, searches the whole file a window at a time.
MpoProbe ProbeMPOFile(const QString &file);

/// Reads the MPO file at `file` and gives its first two pictures as the left and the right view, each
/// normalised to a plain 32-bit picture; both, or neither.
///
/// The views the file's index names are taken; views that it names but that do not decode are looked
/// for again as in a file without an index. The file is searched a window at a time, and both views
/// decode at once straight from the file, with or without an index: the reader holds the buffers they
/// are read through, never a view's bytes or the whole file. Views whose decodes, with what the reader
/// holds meanwhile, declare more than `allowedBytes` are not decoded (OverBudget); each decode checks
/// the header it reads itself. A file
/// that is not a regular file, cannot be read or is larger than 1 GB gives Unreadable; one in which no
/// views are found gives OtherFormat where its signature names a format the program does not read,
/// DoesNotDecode with `found` telling why otherwise. Views that the memory cannot hold while they are read
/// (an allocation fails) give OverMemory. Shows nothing.
MpoViews OpenMPOFile(const QString &file, qint64 allowedBytes = kPictureBudgetBytes);

/// The stop message for a file that is no MPO file: "<name> - Invalid MPO File. Lacking Header." or
/// "... Not enough headers."; empty for views that were found. Meant for a DoesNotDecode failure.
QString InvalidMpoMessage(const QString &file, MpoFrames::Found found);

/// The stop message for a file that gave Unreadable: "Could not read <path>: <reason>." (see
/// CouldNotReadMessage), a file larger than any camera's among the reasons.
QString UnreadableMpoMessage(const QString &file);

} // namespace Module1
