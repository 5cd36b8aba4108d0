#pragma once

#include "picture_files/MemoryRoom.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QScopeGuard>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

/// The whole of a small file, such as a kernel's; empty where it cannot be read.
inline QByteArray TextOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Writes `text` into the kernel's file at `path`, as one write; gives why where it cannot.
inline QString WriteKernelFile(const QString &path, const QByteArray &text)
{
    const int fd = open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    const bool written = fd >= 0 && write(fd, text.constData(), size_t(text.size())) == text.size();
    const int error = errno;
    if (fd >= 0)
        close(fd);
    return written ? QString() : QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
}

/// The memory files of the cgroups that hold this process in each memory hierarchy, without those above
/// them.
inline QList<CgroupMemoryFiles> OwnMemoryCgroups()
{
    QList<CgroupMemoryFiles> own;
    QString below;
    for (const CgroupMemoryFiles &files : CgroupMemoryFilesOf(TextOf(QStringLiteral("/proc/self/cgroup")),
                                                              TextOf(QStringLiteral("/proc/self/mountinfo")))) {
        const QString folder = QFileInfo(files.limit).path();
        if (!below.startsWith(folder + u'/'))
            own.append(files);
        below = folder;
    }
    return own;
}

/// @brief A memory cgroup below one that holds this process, for a child process to be moved into.
struct MemoryCgroup
{
    QString folder;    ///< empty where none could be made
    QString limitName; ///< the name of its file of its limit, which tells its hierarchy's version
    QString usageName; ///< the name of its file of the memory its processes use
    QString whyNot;    ///< why none could be made

    QString usage() const { return folder + u'/' + usageName; }
    bool version2() const { return limitName == QStringLiteral("memory.max"); }
};

/// Makes the memory cgroup `name` below the one at `parent`, with a limit of `limit` bytes written to
/// its file `limitName`; gives why not where it cannot.
inline MemoryCgroup MakeMemoryCgroupIn(const QString &parent, const QString &limitName, const QString &usageName,
                                       const QString &name, qint64 limit)
{
    const QString folder = parent + u'/' + name;
    if (mkdir(QFile::encodeName(folder).constData(), 0755) != 0)
        return {{}, {}, {}, QStringLiteral("%1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)))};
    const QString failure = WriteKernelFile(folder + u'/' + limitName, QByteArray::number(limit));
    if (failure.isEmpty())
        return {folder, limitName, usageName, {}};
    rmdir(QFile::encodeName(folder).constData());
    return {{}, {}, {}, failure};
}

/// Makes a memory cgroup named `name` with a limit of `limit` bytes below one that holds this process:
/// a version 1 hierarchy's, or a version 2 one's that has the memory controller enabled for those below.
inline MemoryCgroup MakeMemoryCgroup(const QString &name, qint64 limit)
{
    QStringList whyNot;
    for (const CgroupMemoryFiles &own : OwnMemoryCgroups()) {
        const QString ownFolder = QFileInfo(own.limit).path();
        if (own.version == CgroupVersion::Two &&
            !TextOf(ownFolder + QStringLiteral("/cgroup.subtree_control")).trimmed().split(' ').contains("memory")) {
            whyNot << ownFolder + QStringLiteral(": its cgroup.subtree_control does not enable the memory controller");
            continue;
        }
        const MemoryCgroup made = MakeMemoryCgroupIn(ownFolder, QFileInfo(own.limit).fileName(),
                                                     QFileInfo(own.usage).fileName(), name, limit);
        if (!made.folder.isEmpty())
            return made;
        whyNot << made.whyNot;
    }
    if (whyNot.isEmpty())
        whyNot << QStringLiteral("no memory cgroup holds this process where it can be seen");
    return {{}, {}, {}, whyNot.join(QStringLiteral("; "))};
}

/// Removes the cgroup `made` at the end of the scope: a cgroup outlives the process that made it.
inline auto RemovedAtTheEnd(const MemoryCgroup &made)
{
    return qScopeGuard([folder = made.folder] {
        EXPECT_EQ(rmdir(QFile::encodeName(folder).constData()), 0)
            << qPrintable(folder) << ": " << std::strerror(errno);
    });
}

/// Why a child process whose `status` waitpid gave ended without telling what it found: the kernel's
/// signal that killed it, or its exit status.
inline std::string HowTheChildEnded(int status)
{
    return "the child process ended without telling what it found: " +
           (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                : "status " + std::to_string(status));
}

/// In a child process moved into `cgroup`, runs `work` on what the child finds, and gives that: a plain
/// struct with `bool joined` (whether the child could be moved there, where `work` runs) and
/// `char failure[256]` (why not, or what `work` says went wrong); nothing where the child ended without
/// telling, as when the kernel killed it. `status` takes how the child ended, where given.
template <typename Findings>
std::optional<Findings> FoundByAChildIn(const MemoryCgroup &cgroup, const std::function<void(Findings &)> &work,
                                        int *status = nullptr)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        Findings found;
        const QString whyNotJoined =
            WriteKernelFile(cgroup.folder + QStringLiteral("/cgroup.procs"), QByteArray::number(qint64(getpid())));
        found.joined = whyNotJoined.isEmpty();
        if (found.joined)
            work(found);
        else
            std::snprintf(found.failure, sizeof found.failure, "%s", qPrintable(whyNotJoined));
        const bool told = write(ends[1], &found, sizeof found) == sizeof found;
        std::_Exit(told ? 0 : 1);
    }
    close(ends[1]);
    Findings found;
    const bool told = child > 0 && read(ends[0], &found, sizeof found) == sizeof found;
    close(ends[0]);
    if (child > 0)
        waitpid(child, status, 0);
    return told ? std::optional(found) : std::nullopt;
}
