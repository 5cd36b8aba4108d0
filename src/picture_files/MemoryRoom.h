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

/// @brief The version of the cgroup hierarchy a cgroup is in, which names its memory files and the lines
/// of its memory.stat.
enum class CgroupVersion
{
    One,
    Two,
};

/// @brief The files of one cgroup that tell its memory limits and the memory its processes use, with the
/// file cache the kernel can take back (memory.stat).
struct CgroupMemoryFiles
{
    CgroupVersion version;
    QString limit;
    QString high; ///< the limit above which the kernel throttles its processes; empty in version 1, which has none
    QString usage;
    QString stat;

    bool operator==(const CgroupMemoryFiles &) const = default;
};

/// The memory files of every cgroup whose limit holds the process, its own first and then each above it
/// up to the root of its hierarchy as mounted, given the texts of /proc/self/cgroup and
/// /proc/self/mountinfo: memory.max, memory.high, memory.current and memory.stat in the version 2
/// hierarchy, memory.limit_in_bytes, memory.usage_in_bytes and memory.stat in the version 1 memory
/// controller's. None where neither is mounted where the process's cgroup can be seen.
QList<CgroupMemoryFiles> CgroupMemoryFilesOf(QByteArrayView cgroup, QByteArrayView mountinfo);

/// @brief What one cgroup's memory files hold, as read (empty where a file is missing).
struct CgroupMemoryTexts
{
    CgroupVersion version;
    QByteArray limit;
    QByteArray high;
    QByteArray usage;
    QByteArray stat;
};

/// The memory the cgroups whose files hold `texts` leave their processes: the least over the cgroups of
/// each one's lowest limit less what the kernel cannot take back of its usage, none below 0; -1 where no
/// cgroup has a limit.
///
/// A cgroup's lowest limit is the least of its own limit, version 2's memory.high and version 1's
/// hierarchical_memory_limit in memory.stat, which is the least limit of the cgroup and every one above
/// it: a container that mounts only its own cgroup's folder sees its parents' limits there alone. Each
/// is compared with the cgroup's own usage, the only one it can read; the cgroups beside it may use more
/// of a parent's limit, which no reader inside can tell. "max", a figure from 4 EB up (version 1's "no
/// limit") or a file or line missing is no limit.
///
/// What the kernel cannot take back is the usage less its file cache on both lists, active and inactive
/// (memory.stat's active_file and inactive_file, in version 1 total_active_file and total_inactive_file,
/// which count the cgroups below too), as the kernel's MemAvailable counts it: it drops either list as
/// soon as a process of the cgroup asks for memory. Shared memory and tmpfs files are on neither list
/// and stay used. A line missing counts its cache as used; a usage that cannot be read leaves the whole
/// limit. `heldAsCache` bytes of what the lists hold are the process's own, which the kernel cannot drop
/// (see PictureBytesListedAsCache), and are used.
qint64 CgroupRoom(const QList<CgroupMemoryTexts> &texts, qint64 heldAsCache = 0);

/// The least of the `figures` that are known (0 or more); -1 where none is.
qint64 LeastKnown(std::initializer_list<qint64> figures);
