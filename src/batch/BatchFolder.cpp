/*
 * Gives batch runs and folder pickers their view of a source folder: its sorted items, a preview,
 * and pictures loaded within the memory budget. ListBatchFolder fixes the order that
 * FindUsableItem steps through and that BatchFolderPreview takes its candidate from. Decoding
 * failures come back as values, a message for a preview and a nil picture for a run. Oversized
 * pictures are also gathered by name under a mutex, for one note at the end.
 */
#include "BatchFolder.h"

#include "picture_files/FileReadFailure.h"
#include "picture_files/PictureFileIO.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <exception>

QList<BatchFolderItem> ListBatchFolder(const QString &folder)
{
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    QList<BatchFolderItem> items;
    items.reserve(entries.size());
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        // Unusable items stay in the list and keep their positions: with ".x", "a.jpg" and a
        // folder "b", only position 2 is usable, yet the count is 3.
        items.append({name, entry.absoluteFilePath(), !name.startsWith(u'.') && !entry.isDir()});
    }
    std::sort(items.begin(), items.end(), [](const BatchFolderItem &a, const BatchFolderItem &b) {
        const int folded = a.name.compare(b.name, Qt::CaseInsensitive);
        // std::sort is not stable, so names differing only in case need this second comparison for
        // a fixed order: "A.png" comes before "a.png".
        return folded != 0 ? folded < 0 : a.name < b.name;
    });
    return items;
}

int FindUsableItem(const QList<BatchFolderItem> &items, int position)
{
    const int count = int(items.size());
    // With usable flags no, no, yes, position 1 moves to 3. With yes, no, no, position 2 moves to
    // 3, then 4 exceeds the count and 3 is returned although unusable. An empty list or a position
    // below 1 would index outside the list.
    while (!items[position - 1].usable) {
        if (++position > count)
            return count;
    }
    return position;
}

bool IsSameFolder(const QString &a, const QString &b)
{
    if (QDir::toNativeSeparators(a).compare(QDir::toNativeSeparators(b), Qt::CaseInsensitive) == 0)
        return true;
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    // Two missing folders both have an empty canonical path; without the emptiness test they would
    // count as the same folder.
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

namespace {

const QString kInvalidPictureFiles = QStringLiteral("Invalid picture files.");

/// The preview of the picture file at `path` within what `memory` leaves, as LoadPictureWithinBudget
/// decodes it: its memory is held against `memory`'s other decodes until its decode ends, which takes no
/// more than that.
FolderPreview PreviewOf(const QString &path, DecodeMemory &memory)
{
    const PictureProbe probe = ProbePictureFile(path);
    const QString name = QFileInfo(path).fileName();
    // Declared outside the if so that what it reserves stays held through the decode below, until
    // the function returns.
    DecodeAllowance allowance;
    if (probe.failure == OpenFailure::None) {
        allowance = memory.Allow(probe.bytes, Budget::Within);
        switch (allowance.budget) {
        case Budget::Within:
            break;
        case Budget::AskFirst:
            // A preview asks nobody, so a picture that would need a confirmation is refused here.
            return {{}, OverBatchBudgetMessage(name, probe)};
        case Budget::BeyondMemory:
            return {{}, OverMemoryMessage(name, probe, allowance.available)};
        }
    }
    // A file whose probe failed is not decoded; its failure is carried over so that one chain of
    // tests below words both kinds.
    const DecodedPicture decoded = probe.failure == OpenFailure::None
                                       ? DecodePictureFile(path, probe.bytes)
                                       : DecodedPicture{{}, probe.failure, probe.unreadLayout};
    if (decoded.failure == OpenFailure::None)
        return {decoded.picture, {}};
    // Reached when the decode itself runs over, although the probed size was allowed above.
    if (decoded.failure == OpenFailure::OverMemory)
        return {{}, OverMemoryMessage(name, probe, allowance.available)};
    if (decoded.failure == OpenFailure::Unreadable)
        return {{}, CouldNotReadMessage(path)};
    if (decoded.failure == OpenFailure::OtherFormat)
        return {{}, OtherFormatMessage(name, probe.otherFormat)};
    if (decoded.failure == OpenFailure::UnreadLayout)
        return {{}, UnreadLayoutMessage(name, decoded.unreadLayout)};
    return {{}, kInvalidPictureFiles};
}

} // namespace

FolderPreview BatchFolderPreview(const QString &folder, DecodeMemory &memory)
{
    // The pickers look for a preview among this many items of a folder.
    constexpr int kPreviewItems = 7;
    const QList<BatchFolderItem> items = ListBatchFolder(folder);
    for (int i = 0; i < std::min<qsizetype>(kPreviewItems, items.size()); ++i) {
        // Dot files are skipped but still use up one of the places looked at: seven of them sorted
        // ahead of "a.jpg" leave no preview.
        if (items[i].name.startsWith(u'.'))
            continue;
        try {
            // The first visible item settles the result either way; when it is a subfolder or
            // damaged, later items are not tried.
            return PreviewOf(items[i].path, memory);
        } catch (const std::exception &) {
            return {{}, kInvalidPictureFiles};
        }
    }
    return {{}, kInvalidPictureFiles};
}

void OversizedItems::Add(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const std::lock_guard lock(myMutex);
    // Compares bare file names, so files of the same name from two folders appear once in the
    // note.
    if (!myNames.contains(name))
        myNames.append(name);
}

QString OversizedItems::Note() const
{
    const std::lock_guard lock(myMutex);
    if (myNames.isEmpty())
        return {};
    // Sorts a copy, which keeps this method const and makes the note independent of the order in
    // which threads added names.
    QStringList names = myNames;
    names.sort(Qt::CaseInsensitive);
    return QStringLiteral("These pictures were passed over: each needs more memory than a batch run takes on "
                          "(over 1 GB, or more than is available).\n\n") +
           names.join(u'\n');
}

Picture KeptPicture(const DecodedPicture &decoded, const QString &path, OversizedItems &oversized)
{
    // Other failures leave no trace in the note; the caller just gets the nil picture.
    if (decoded.failure == OpenFailure::OverBudget || decoded.failure == OpenFailure::OverMemory)
        oversized.Add(path);
    return decoded.picture;
}

Picture LoadPictureOrNil(const QString &path, OversizedItems &oversized)
{
    try {
        return KeptPicture(LoadPictureWithinBudget(path), path, oversized);
    } catch (const std::exception &) {
        // An exception, running out of memory included, counts as a picture that does not decode,
        // so the run goes on to its next file.
        return {};
    }
}

bool IsExistingFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString BatchFolderStart()
{
    // Qt only names this location; the folder itself may not exist.
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}
