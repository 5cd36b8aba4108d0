#pragma once

#include "picture/Picture.h"
#include "picture_files/PictureFileIO.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <mutex>

/// @brief One item of a source folder as a batch run sees it.
struct BatchFolderItem
{
    QString name;
    QString path;
    /// Visible (not a dot file) and not a folder: the kind of item a run converts.
    bool usable = false;
};

/// Every item of `folder`, hidden files and subfolders included, sorted by name case-insensitively with
/// a case-sensitive tie-break. Taken once per run, so that files the run writes never join its sources.
/// Empty for a folder that cannot be read.
QList<BatchFolderItem> ListBatchFolder(const QString &folder);

/// The position (1-based) of the first usable item from `position` on; when there is none, the last
/// position, whether that item is usable or not. `position` must name an item of `items`.
int FindUsableItem(const QList<BatchFolderItem> &items, int position);

/// True when the two folder paths name the same folder: the same text ignoring case, or the same
/// canonical path. A folder that does not exist has no canonical path and matches only by its text.
bool IsSameFolder(const QString &a, const QString &b);

/// @brief The picture a folder picker shows, or the stop message saying why there is none.
struct FolderPreview
{
    Picture picture;
    QString failure; ///< empty when there is a picture
};

/// The preview a folder picker shows: the first visible item among the first seven of `folder`, decoded
/// as a batch run decodes it, within the budget and the memory that `memory`'s other decodes leave. Where it
/// does not decode, the failure says why as an open of that file would: the over-memory message for a
/// picture larger than the memory available, one that names the budget for a picture over it (a run
/// passes over both), "Could not read <path>: <reason>." for a file the system cannot read, the format's
/// name for a picture of a format the program does not read where its signature names it, and
/// "Invalid picture files." for anything that is not a picture (a subfolder, a file of another kind, a
/// damaged picture) or where none of the seven is visible.
FolderPreview BatchFolderPreview(const QString &folder, DecodeMemory &memory = ProgramDecodeMemory());

/// @brief The items a run passed over for their size, gathered from whichever thread decoded them.
class OversizedItems
{
public:
    void Add(const QString &path);
    /// The note naming them at the end of a run; empty when there were none.
    QString Note() const;

private:
    mutable std::mutex myMutex;
    QStringList myNames;
};

/// Reads a picture file within the budget, without asking anyone; nil for one that does not decode
/// or is too large to hold, so that a run passes over both alike. One over the budget or the memory
/// available is added to `oversized`.
Picture LoadPictureOrNil(const QString &path, OversizedItems &oversized);

/// The picture of `decoded`, the file at `path`, as LoadPictureOrNil gives it.
Picture KeptPicture(const DecodedPicture &decoded, const QString &path, OversizedItems &oversized);

/// True for a path that names an existing folder; an empty path names none.
bool IsExistingFolder(const QString &path);

/// Where the batch windows' folder dialogs open: the user's Pictures folder.
QString BatchFolderStart();
