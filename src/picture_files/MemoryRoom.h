#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <initializer_list>

// The memory a process may still have is the least of what the system can give and what its own limits
// leave: its address space and the cgroups that hold it. These read the kernel's texts as given, so that
// each figure can be worked out from any text; PictureBudget's AvailableMemory reads the files.

/// The figure of `key` ("MemAvailable", "VmSize") in a kernel table of "key: value kB" lines, such as
/// /proc/meminfo or /proc/self/status, in bytes; -1 where the table has none.
qint64 KilobyteFigure(QByteArrayView table, QByteArrayView key);

/// The room that an address-space limit of `limit` bytes (-1: none) leaves a process that maps `mapped`
/// bytes (-1: unknown, which leaves it the whole limit); -1 where no limit applies.
qint64 AddressSpaceRoom(qint64 limit, qint64 mapped);

/// @brief The files of one cgroup that tell its memory limit and the memory its processes use, and the
/// line of its memory.stat that tells how much of that usage is file cache the kernel can take back.
struct CgroupMemoryFiles
{
    QString limit;
    QString usage;
    QString stat;
    QByteArray inactiveFile; ///< the key of `stat`'s line of inactive file cache, for the cgroup and those below

    bool operator==(const CgroupMemoryFiles &) const = default;
};

/// The memory files of every cgroup whose limit holds the process, its own first and then each above it
/// up to the root of its hierarchy as mounted, given the texts of /proc/self/cgroup and
/// /proc/self/mountinfo: memory.max, memory.current and memory.stat's inactive_file in the version 2
/// hierarchy, memory.limit_in_bytes, memory.usage_in_bytes and memory.stat's total_inactive_file in the
/// version 1 memory controller's. None where neither is mounted where the process's cgroup can be seen.
QList<CgroupMemoryFiles> CgroupMemoryFilesOf(QByteArrayView cgroup, QByteArrayView mountinfo);

/// @brief What one cgroup's memory files hold, as read (empty where a file is missing), and the key of
/// the line of inactive file cache in its memory.stat, as CgroupMemoryFiles names it.
struct CgroupMemoryTexts
{
    QByteArray limit;
    QByteArray usage;
    QByteArray stat;
    QByteArray inactiveFile;
};

/// The memory the cgroups whose files hold `texts` leave their processes: the least of each limit less
/// what the kernel cannot take back of its usage, which is the usage less its inactive file cache (the
/// whole usage where memory.stat has no such line, the whole limit where the usage cannot be read), none
/// below 0; -1 where no cgroup has a limit ("max", a figure beyond any machine, or a file missing). The
/// cache is counted as room because the kernel drops it as soon as a process of the cgroup asks for
/// memory, as container tools count a working set.
qint64 CgroupRoom(const QList<CgroupMemoryTexts> &texts);

/// The least of the `figures` that are known (0 or more); -1 where none is.
qint64 LeastKnown(std::initializer_list<qint64> figures);
