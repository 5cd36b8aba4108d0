#include "BatchFolder.h"

#include "picture/PictureFile.h"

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
        items.append({name, entry.absoluteFilePath(), !name.startsWith(u'.') && !entry.isDir()});
    }
    std::sort(items.begin(), items.end(), [](const BatchFolderItem &a, const BatchFolderItem &b) {
        const int folded = a.name.compare(b.name, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a.name < b.name;
    });
    return items;
}

int FindUsableItem(const QList<BatchFolderItem> &items, int position)
{
    const int count = int(items.size());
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
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

Picture BatchFolderPreview(const QString &folder)
{
    // The pickers look for a preview among this many items of a folder.
    constexpr int kPreviewItems = 7;
    const QList<BatchFolderItem> items = ListBatchFolder(folder);
    for (int i = 0; i < std::min<qsizetype>(kPreviewItems, items.size()); ++i) {
        if (items[i].name.startsWith(u'.'))
            continue;
        try {
            return LoadPicture(items[i].path);
        } catch (const std::exception &) {
            return {};
        }
    }
    return {};
}

Picture LoadPictureOrNil(const QString &path)
{
    try {
        return LoadPicture(path);
    } catch (const std::exception &) {
        return {};
    }
}

bool IsExistingFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString BatchFolderStart()
{
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}
