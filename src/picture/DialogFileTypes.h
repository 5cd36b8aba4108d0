#pragma once

#include "FileType.h"

#include <QList>
#include <QStringList>

#include <initializer_list>

/// @brief The seven picture file types of the open and save dialogs, made once at their first use and
///        shared for the rest of the run: each accessor gives the same object every time.
namespace FileTypes1 {

const FileType &BMP();
const FileType &JPEG();
const FileType &GIF();
const FileType &AllImages();
const FileType &MPO();
const FileType &PNG();
const FileType &TIFF();

/// The seven types in the order they were made: Bitmap, JPEG, GIF, All Images, MPO, PNG, TIFF.
const QList<const FileType *> &pAllFileTypes();

/// The Qt name filters of several types joined, in the given order, one line per type, as a dialog
/// lists them: NameFilters({&AllImages(), &MPO()}).
QStringList NameFilters(std::initializer_list<const FileType *> types);

/// True when the last four characters of the file name in `path` are ".mpo" in any letter case: a file
/// opened by name or handed over by the system is read as an MPO file by its name alone ("pair.MpO" and
/// even a name that is only ".mpo" are; "a.mpo.jpg" is not).
bool IsMPOName(const QString &path);

} // namespace FileTypes1
