#pragma once

#include <QString>

/// Why the system cannot read the file at `path`, looked at now, after a read of it failed: the system's
/// words where it gives them ("No such file or directory", "Permission denied"), or "it is a folder", "it
/// is not a regular file", "it is larger than N MB" where `largestBytes` (unless -1) bounds what is read.
/// A file that opens now failed further on, which the system reports as an input/output error.
QString ReadFailureReason(const QString &path, qint64 largestBytes = -1);

/// The stop message for a picture file the system could not read, as a failed save words its own:
/// "Could not read <path>: <reason>." (see ReadFailureReason). The full path, since the reasons are
/// about where the file is as often as about the file.
QString CouldNotReadMessage(const QString &path, qint64 largestBytes = -1);
