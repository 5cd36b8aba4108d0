#include "modINICheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace modINICheck {
namespace {

// Links are copied as links, so that a link to a folder cannot lead the copy round in a circle. Only
// folders and regular files are listed: reading a FIFO would wait for a writer that never comes.
bool CopyFolder(const QString &from, const QString &to)
{
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        const QString target = to + u'/' + entry.fileName();
        bool copied = false;
        if (entry.isSymLink())
            copied = QFile::link(entry.symLinkTarget(), target);
        else if (entry.isDir())
            copied = QDir().mkdir(target) && CopyFolder(entry.filePath(), target);
        else
            copied = QFile::copy(entry.filePath(), target);
        if (!copied)
            return false;
    }
    return true;
}

void CopyOldFolderOnce(const QString &folderName)
{
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString configFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (dataFolder.isEmpty() || configFolder.isEmpty() || folderName.isEmpty())
        return;
    const QString newFolder = dataFolder + u'/' + folderName;
    const QString oldFolder = configFolder + u'/' + folderName;
    if (QFileInfo::exists(newFolder) || !QFileInfo(oldFolder).isDir())
        return;

    // The copy is built beside its destination and renamed into place when complete: once the new
    // folder exists nothing is copied again, so a half copy must never take its name.
    if (!QDir().mkpath(dataFolder))
        return;
    QTemporaryDir partial(newFolder + QStringLiteral("-XXXXXX"));
    if (!partial.isValid() || !CopyFolder(oldFolder, partial.path()))
        return;
    QFile::setPermissions(partial.path(), QFileInfo(oldFolder).permissions());
    if (QDir().rename(partial.path(), newFolder))
        partial.setAutoRemove(false);
}

} // namespace

void CheckINILocation(const QString &folderName)
{
    try {
        CopyOldFolderOnce(folderName);
    } catch (...) {
        // Start-up goes on with whatever preference folder there is.
    }
}

} // namespace modINICheck
