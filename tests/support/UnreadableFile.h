#pragma once

#include "app/iniClass.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

/// @brief The things a preference file's name can stand for that exist but cannot be read as one: each
///        with its name for test output and the reason the preference file gives for it.
struct UnreadableFile
{
    enum Kind
    {
        Folder,
        OverTheSizeLimit,
        Fifo,
        LinkToDevZero
    };

    Kind kind;
    const char *name;
    const char *reason;

    /// Puts this kind of thing at `path`, where nothing stands yet; false when that fails.
    bool MakeAt(const QString &path) const
    {
        const QByteArray name = QFile::encodeName(path);
        switch (kind) {
        case Folder:
            return QDir().mkdir(path);
        case OverTheSizeLimit: {
            // Sparse, so that it takes no room; a header first, so that its start reads like ours.
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write("[PageSetup]\rSettings=QUJD\r") > 0 &&
                   file.resize(iniClass::MaximumFileSize + 1);
        }
        case Fifo:
            return mkfifo(name.constData(), 0600) == 0;
        case LinkToDevZero:
            return QFile::link(QStringLiteral("/dev/zero"), path);
        }
        return false;
    }

    /// The four kinds, in one table for every test of them.
    static const UnreadableFile All[4];
};

// clang-format off
inline const UnreadableFile UnreadableFile::All[4] = {
    {Folder,           "a folder",            "it is a folder"},
    {OverTheSizeLimit, "a file over 16 MB",   "it is larger than 16 MB"},
    {Fifo,             "a FIFO",              "it is not a regular file"},
    {LinkToDevZero,    "a link to /dev/zero", "it is not a regular file"},
};
// clang-format on

/// Removes whatever stands at `path` (a link itself, not its target; a folder only when empty).
inline void RemoveAt(const QString &path)
{
    const QFileInfo entry(path);
    if (entry.isDir() && !entry.isSymLink())
        QDir().rmdir(path);
    else
        QFile::remove(path);
}

/// What a change of the thing at `path` would show in: its kind and permissions, its place on the disk,
/// its size, its time of change and, for a link, its target; "missing" when nothing stands there.
inline std::string Fingerprint(const QString &path)
{
    struct stat status = {};
    if (lstat(QFile::encodeName(path).constData(), &status) != 0)
        return "missing";
    return std::to_string(status.st_mode) + ' ' + std::to_string(status.st_ino) + ' ' + std::to_string(status.st_size) +
           ' ' + std::to_string(status.st_mtim.tv_sec) + '.' + std::to_string(status.st_mtim.tv_nsec) + ' ' +
           QFileInfo(path).symLinkTarget().toStdString();
}
