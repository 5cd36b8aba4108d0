// The memory a picture may take is what the process may still have: the least of what the system can
// give and what the process's own limits leave, its address space and its cgroups, each worked out from
// the kernel's texts as given.

#include "picture_files/MemoryRoom.h"
#include "picture_files/PictureBudget.h"
#include "support/AddressSpace.h"
#include "support/MemoryCgroup.h"
#include "support/Sanitizers.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

// A failure names the files, not the bytes of their strings.
static void PrintTo(const CgroupMemoryFiles &files, std::ostream *out)
{
    *out << "{version " << (files.version == CgroupVersion::Two ? 2 : 1) << ", " << qPrintable(files.limit) << ", "
         << qPrintable(files.high) << ", " << qPrintable(files.usage) << ", " << qPrintable(files.stat) << '}';
}

namespace {

constexpr qint64 kKB = 1024;
constexpr qint64 kMB = 1024 * kKB;

/// Ends the process with status 0 when, with a soft address-space limit of `spareBytes` above what it
/// maps now and a hard one the same or as it was (`softAlone`), the memory available is at most that
/// spare, and at least the least of the spare and what was available before, but for what the process
/// maps on its way to reading it; 1 otherwise, with the figures on stderr. Meant for a fresh process of
/// its own (a death test).
[[noreturn]] void ExitByAvailableUnderAnAddressSpaceLimit(rlim_t spareBytes, bool softAlone)
{
    constexpr qint64 kMappedOnTheWay = 16 * kMB;
    // One arena of memory: a thread's own would reserve 64 MB of the spare.
    mallopt(M_ARENA_MAX, 1);
    const qint64 before = AvailableMemory();
    rlimit space{};
    getrlimit(RLIMIT_AS, &space);
    space.rlim_cur = AddressSpaceBytes() + spareBytes;
    if (!softAlone)
        space.rlim_max = space.rlim_cur;
    if (setrlimit(RLIMIT_AS, &space) != 0) {
        std::fprintf(stderr, "the limit could not be set: %s\n", std::strerror(errno));
        std::_Exit(1);
    }
    const qint64 available = AvailableMemory();
    std::fprintf(stderr, "available %lld, before the limit %lld\n", static_cast<long long>(available),
                 static_cast<long long>(before));
    std::fflush(stderr);
    const qint64 least = LeastKnown({before, qint64(spareBytes)}) - kMappedOnTheWay;
    std::_Exit(available >= least && rlim_t(available) <= spareBytes ? 0 : 1);
}

/// @brief What a child process found in a memory cgroup of its own: its usage after reading a file, and
/// the memory available then and while it held memory of its own.
struct CgroupFindings
{
    bool joined = false; ///< whether it could be moved into the cgroup
    qint64 usageAfterReading = -1;
    qint64 availableAfterReading = -1;
    qint64 availableWhileHolding = -1;
    char failure[256] = {};
};

/// Reads the file at `path` whole, with plain reads that fill the page cache as any reader's would;
/// false where it cannot.
bool ReadWhole(const QString &path)
{
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::vector<char> piece(kMB);
    ssize_t got = 0;
    while ((got = read(fd, piece.data(), piece.size())) > 0) {
    }
    close(fd);
    return got == 0;
}

/// In a child process moved into `cgroup`: reads the file at `path` whole `reads` times, then holds `heldBytes` of
/// memory, every page of it touched, and tells what it found, the memory available as `available` gives it; nothing
/// where it ended without telling.
std::optional<CgroupFindings> FindingsOfAChildIn(const MemoryCgroup &cgroup, const QString &path, int reads,
                                                 qint64 heldBytes, const std::function<qint64()> &available)
{
    return FoundByAChildIn<CgroupFindings>(cgroup, [&](CgroupFindings &found) {
        bool readAll = true;
        for (int read = 0; read < reads && readAll; ++read)
            readAll = ReadWhole(path);
        if (!readAll) {
            std::snprintf(found.failure, sizeof found.failure, "the file could not be read");
            return;
        }
        found.usageAfterReading = TextOf(cgroup.usage()).trimmed().toLongLong();
        found.availableAfterReading = available();
        void *held = mmap(nullptr, size_t(heldBytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (held == MAP_FAILED) {
            std::snprintf(found.failure, sizeof found.failure, "the memory to hold could not be mapped");
            return;
        }
        std::memset(held, 1, size_t(heldBytes));
        found.availableWhileHolding = available();
    });
}

/// The texts of a version 2 cgroup's memory files, and of a version 1 one's.
CgroupMemoryTexts Version2(const QByteArray &limit, const QByteArray &usage, const QByteArray &stat = {},
                           const QByteArray &high = {})
{
    return {CgroupVersion::Two, limit, high, usage, stat};
}
CgroupMemoryTexts Version1(const QByteArray &limit, const QByteArray &usage, const QByteArray &stat = {})
{
    return {CgroupVersion::One, limit, {}, usage, stat};
}

} // namespace

TEST(MemoryRoom, AKernelTableGivesTheFigureOfItsKeyInBytes)
{
    const QByteArray meminfo = "MemTotal:       32780236 kB\n"
                               "MemFree:         1043500 kB\n"
                               "MemAvailable:   24085800 kB\n"
                               "Buffers:          301316 kB\n";
    const QByteArray status = "Name:\tcat\nVmPeak:\t    5952 kB\nVmSize:\t    3896 kB\nVmLck:\t       0 kB\n";
    struct Case
    {
        const char *what;
        QByteArray table;
        const char *key;
        qint64 bytes;
    };
    const Case cases[] = {
        {"meminfo", meminfo, "MemAvailable", 24085800 * kKB},
        {"status, parted by tabs", status, "VmSize", 3896 * kKB},
        {"a key only the start of another's", meminfo, "MemAvail", -1},
        {"a key missing", meminfo, "VmSize", -1},
        {"a last line without its end", "VmSize:\t 12 kB", "VmSize", 12 * kKB},
        {"no figure", "MemAvailable: kB\n", "MemAvailable", -1},
        {"a figure no count of bytes holds", "MemAvailable: 9223372036854775807 kB\n", "MemAvailable", -1},
        {"a negative figure", "MemAvailable: -5 kB\n", "MemAvailable", -1},
        {"empty", "", "MemAvailable", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(KilobyteFigure(c.table, c.key), c.bytes);
    }
}

TEST(MemoryRoom, AnAddressSpaceLimitLeavesWhatTheProcessDoesNotMap)
{
    struct Case
    {
        qint64 limit;
        qint64 mapped;
        qint64 room;
    };
    // clang-format off
    const Case cases[] = {
        {-1,          400'000'000, -1},          // no limit
        {532'480'000, 400'000'000, 132'480'000},
        {532'480'000, 532'480'000, 0},
        {532'480'000, 600'000'000, 0},           // mapped before the limit was set
        {532'480'000, -1,          532'480'000}, // what it maps unknown
        {0,           0,           0},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.limit << " " << c.mapped);
        EXPECT_EQ(AddressSpaceRoom(c.limit, c.mapped), c.room);
    }
}

TEST(MemoryRoom, TheCgroupFilesAreThoseOfTheProcesssCgroupAndEachAboveIt)
{
    const QByteArray unified = "24 30 0:22 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw,nsdelegate\n";
    const QByteArray hybrid = "31 22 0:28 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
                              "32 31 0:29 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n"
                              "35 31 0:32 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
                              "40 31 0:37 / /sys/fs/cgroup/systemd rw,relatime - cgroup cgroup rw,name=systemd\n"
                              "41 31 0:38 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";
    const auto v2 = [](const QString &folder) {
        return CgroupMemoryFiles{CgroupVersion::Two, folder + QStringLiteral("/memory.max"),
                                 folder + QStringLiteral("/memory.high"), folder + QStringLiteral("/memory.current"),
                                 folder + QStringLiteral("/memory.stat")};
    };
    const auto v1 = [](const QString &folder) {
        return CgroupMemoryFiles{CgroupVersion::One,
                                 folder + QStringLiteral("/memory.limit_in_bytes"),
                                 {},
                                 folder + QStringLiteral("/memory.usage_in_bytes"),
                                 folder + QStringLiteral("/memory.stat")};
    };
    struct Case
    {
        const char *what;
        QByteArray cgroup;
        QByteArray mountinfo;
        QList<CgroupMemoryFiles> files;
    };
    const Case cases[] = {
        {"a session's cgroup",
         "0::/user.slice/user-1000.slice/session-2.scope\n",
         unified,
         {v2(QStringLiteral("/sys/fs/cgroup/user.slice/user-1000.slice/session-2.scope")),
          v2(QStringLiteral("/sys/fs/cgroup/user.slice/user-1000.slice")),
          v2(QStringLiteral("/sys/fs/cgroup/user.slice")), v2(QStringLiteral("/sys/fs/cgroup"))}},
        {"a container's own namespace", "0::/\n", unified, {v2(QStringLiteral("/sys/fs/cgroup"))}},
        {"both hierarchies, the memory controller in the first",
         "9:name=systemd:/\n8:pids:/\n4:memory:/jobs/a1\n1:cpu:/\n0::/\n",
         hybrid,
         {v1(QStringLiteral("/sys/fs/cgroup/memory/jobs/a1")), v1(QStringLiteral("/sys/fs/cgroup/memory/jobs")),
          v1(QStringLiteral("/sys/fs/cgroup/memory")), v2(QStringLiteral("/sys/fs/cgroup/unified"))}},
        {"the memory controller beside another",
         "5:cpu,memory:/a\n",
         "35 31 0:32 / /sys/fs/cgroup/cpu,memory rw - cgroup cgroup rw,cpu,memory\n",
         {v1(QStringLiteral("/sys/fs/cgroup/cpu,memory/a")), v1(QStringLiteral("/sys/fs/cgroup/cpu,memory"))}},
        {"a hierarchy mounted from below its root",
         "0::/docker/c1/inner\n",
         "50 40 0:22 /docker/c1 /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
         {v2(QStringLiteral("/sys/fs/cgroup/inner")), v2(QStringLiteral("/sys/fs/cgroup"))}},
        {"the first mount that shows the cgroup",
         "0::/b/c\n",
         "50 40 0:22 /a /mnt/a rw - cgroup2 cgroup2 rw\n51 40 0:22 /b /mnt/b rw - cgroup2 cgroup2 rw\n"
         "52 40 0:22 / /mnt/all rw - cgroup2 cgroup2 rw\n",
         {v2(QStringLiteral("/mnt/b/c")), v2(QStringLiteral("/mnt/b"))}},
        {"a mount whose root only begins like the cgroup",
         "0::/docker/c10\n",
         "50 40 0:22 /docker/c1 /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
         {}},
        {"a mount point with a space",
         "0::/a\n",
         "50 40 0:22 / /mnt/cgroup\\040two rw - cgroup2 cgroup2 rw\n",
         {v2(QStringLiteral("/mnt/cgroup two/a")), v2(QStringLiteral("/mnt/cgroup two"))}},
        {"a mount point ending in an escaped space",
         "0::/a\n",
         "50 40 0:22 / /mnt/cgroup\\040 rw - cgroup2 cgroup2 rw\n",
         {v2(QStringLiteral("/mnt/cgroup /a")), v2(QStringLiteral("/mnt/cgroup "))}},
        {"a mount point ending in an escaped backslash",
         "0::/a\n",
         "50 40 0:22 / /mnt/cgroup\\134 rw - cgroup2 cgroup2 rw\n",
         {v2(QStringLiteral("/mnt/cgroup\\/a")), v2(QStringLiteral("/mnt/cgroup\\"))}},
        {"a mount's root ending in an escaped tab",
         "0::/jobs\t/a\n",
         "50 40 0:22 /jobs\\011 /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
         {v2(QStringLiteral("/sys/fs/cgroup/a")), v2(QStringLiteral("/sys/fs/cgroup"))}},
        {"a backslash too near the end to escape",
         "0::/a\n",
         "50 40 0:22 / /mnt/cgroup\\04 rw - cgroup2 cgroup2 rw\n",
         {v2(QStringLiteral("/mnt/cgroup\\04/a")), v2(QStringLiteral("/mnt/cgroup\\04"))}},
        {"optional fields before the separator",
         "0::/\n",
         "24 30 0:22 / /sys/fs/cgroup rw shared:9 master:2 - cgroup2 cgroup2 rw\n",
         {v2(QStringLiteral("/sys/fs/cgroup"))}},
        {"no cgroup mounted", "0::/a\n", "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n", {}},
        {"the memory controller not mounted", "4:memory:/a\n", unified, {}},
        {"a line without its separator", "0::/\n", "24 30 0:22 / /sys/fs/cgroup rw cgroup2 cgroup2 rw\n", {}},
        {"cgroup lines without their paths", "0::\n4:memory\n", unified, {}},
        {"nothing read", "", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CgroupMemoryFilesOf(c.cgroup, c.mountinfo), c.files);
    }
}

TEST(MemoryRoom, ACgroupLeavesItsLimitLessWhatItUses)
{
    // What version 1 writes for no limit, on pages of 4 KB and of 64 KB.
    const QByteArray unlimited4k = "9223372036854771712\n";
    const QByteArray unlimited64k = "9223372036854710272\n";
    struct Case
    {
        const char *what;
        QList<CgroupMemoryTexts> texts;
        qint64 room;
    };
    const Case cases[] = {
        {"no limit", {Version2("max\n", "575377408\n")}, -1},
        {"a limit", {Version2("1073741824\n", "575377408\n")}, 1073741824 - 575377408},
        {"usage above the limit", {Version2("536870912\n", "575377408\n")}, 0},
        {"usage at the limit", {Version2("536870912\n", "536870912\n")}, 0},
        {"the usage missing", {Version2("536870912\n", "")}, 536870912},
        {"the limit missing", {Version2("", "575377408\n")}, -1},
        {"both missing", {Version2("", "")}, -1},
        {"version 1 without a limit", {Version1(unlimited4k, "575377408\n"), Version1(unlimited64k, "1000\n")}, -1},
        {"a limit above", {Version2("max\n", "100\n"), Version2("2000\n", "500\n"), Version2("max\n", "100\n")}, 1500},
        {"the least of several",
         {Version2("5000\n", "1000\n"), Version2("3000\n", "1000\n"), Version2("9000\n", "2000\n")},
         2000},
        {"a limit that is no figure", {Version2("lots\n", "100\n")}, -1},
        {"none", {}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CgroupRoom(c.texts), c.room);
    }
}

// A container on version 1 that mounts only its own cgroup's folder, of 2 GB below a parent of 512 MB,
// was once given the room of 2 GB, and a picture of 600 MB was killed in its decode: the parent's limit
// shows there only as memory.stat's hierarchical_memory_limit. On version 2, the kernel throttles a
// cgroup above its memory.high.
TEST(MemoryRoom, ACgroupsLowestLimitBoundsItsRoom)
{
    constexpr qint64 kOwn = 2'147'483'648;
    constexpr qint64 kParent = 536'870'912;
    constexpr qint64 kUsage = 100'000'000;
    const QByteArray own = QByteArray::number(kOwn) + '\n';
    const QByteArray parent = QByteArray::number(kParent) + '\n';
    const QByteArray usage = QByteArray::number(kUsage) + '\n';
    const QByteArray unlimited = "9223372036854771712\n";
    const QByteArray underTheParent = "cache 0\nrss 100000000\nhierarchical_memory_limit 536870912\n"
                                      "hierarchical_memsw_limit 9223372036854771712\ntotal_rss 100000000\n";
    struct Case
    {
        const char *what;
        QList<CgroupMemoryTexts> texts;
        qint64 room;
    };
    // clang-format off
    const Case cases[] = {
        {"version 1, a parent's limit below the own", {Version1(own, usage, underTheParent)}, kParent - kUsage},
        {"version 1, no limit of its own", {Version1(unlimited, usage, underTheParent)}, kParent - kUsage},
        {"version 1, the limit file missing", {Version1("", usage, underTheParent)}, kParent - kUsage},
        {"version 1, the usage missing", {Version1(own, "", underTheParent)}, kParent},
        {"version 1, the own limit the lower",
         {Version1(parent, usage, "hierarchical_memory_limit 2147483648\n")}, kParent - kUsage},
        {"version 1, no limit above", {Version1(own, usage, "hierarchical_memory_limit " + unlimited)}, kOwn - kUsage},
        {"version 1, no limit anywhere", {Version1(unlimited, usage, "hierarchical_memory_limit " + unlimited)}, -1},
        {"version 1, the line missing", {Version1(own, usage, "total_rss 100000000\n")}, kOwn - kUsage},
        {"version 1, only the limit with swap",
         {Version1(own, usage, "hierarchical_memsw_limit 536870912\n")}, kOwn - kUsage},
        {"version 1, the line no figure", {Version1(own, usage, "hierarchical_memory_limit lots\n")}, kOwn - kUsage},
        {"version 2, memory.high below memory.max", {Version2(own, usage, {}, parent)}, kParent - kUsage},
        {"version 2, memory.high above memory.max", {Version2(parent, usage, {}, own)}, kParent - kUsage},
        {"version 2, memory.high alone", {Version2("max\n", usage, {}, parent)}, kParent - kUsage},
        {"version 2, memory.high with memory.max missing", {Version2("", usage, {}, parent)}, kParent - kUsage},
        {"version 2, memory.high of max", {Version2(own, usage, {}, "max\n")}, kOwn - kUsage},
        {"version 2, memory.high missing", {Version2(own, usage, {}, "")}, kOwn - kUsage},
        {"version 2, no limit at all", {Version2("max\n", usage, {}, "max\n")}, -1},
        {"version 2, memory.high below the usage", {Version2(own, usage, {}, "50000000\n")}, 0},
        {"version 2, the usage missing", {Version2(own, "", {}, parent)}, kParent},
        {"the least of the cgroups' lowest limits",
         {Version2(own, usage, {}, "1000000000\n"), Version2("max\n", "300000000\n", {}, "700000000\n")},
         400'000'000},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CgroupRoom(c.texts), c.room);
    }
}

// In a cgroup of 2 GB, after reading a file of 3 GB, the room was once taken as 299,008 bytes, and every
// picture refused: 2,145,386,496 bytes of its usage were file cache that the kernel would have dropped
// for the first allocation. Later, in one of 512 MB, after reading a file of 300 MB three times, it was
// taken as 201 MB where 510 MB could be had: a file read twice moves to the active list, which the kernel
// takes back all the same.
TEST(MemoryRoom, ACgroupsFileCacheOnBothListsIsRoom)
{
    constexpr qint64 kLimit = 2'147'483'648;
    constexpr qint64 kUsage = 2'146'136'064;
    constexpr qint64 kInactive = 2'145'386'496;
    constexpr qint64 kActive = 266'240;
    const QByteArray limit = QByteArray::number(kLimit) + '\n';
    const QByteArray usage = QByteArray::number(kUsage) + '\n';
    const QByteArray version2Stat = "anon 466944\nfile 2145652736\nkernel 282624\nshmem 0\ninactive_anon 0\n"
                                    "active_anon 466944\ninactive_file 2145386496\nactive_file 266240\n"
                                    "unevictable 0\n";
    // The processes are in a cgroup below, whose cache only the totals count.
    const QByteArray version1Stat = "cache 0\nrss 0\ninactive_anon 0\nactive_anon 0\ninactive_file 0\n"
                                    "active_file 0\nhierarchical_memory_limit 2147483648\ntotal_cache 2145652736\n"
                                    "total_rss 466944\ntotal_inactive_anon 0\ntotal_active_anon 466944\n"
                                    "total_inactive_file 2145386496\ntotal_active_file 266240\n";
    // A file of 300 MB read three times in a cgroup of 512 MB.
    const QByteArray readThrice = "536870912\n";
    const QByteArray readThriceUsage = "315142144\n";
    const QByteArray readThriceVersion2 = "anon 409600\nfile 314576896\nshmem 0\ninactive_anon 0\n"
                                          "active_anon 409600\ninactive_file 4096\nactive_file 314572800\n";
    const QByteArray readThriceVersion1 = "cache 314576896\nrss 409600\nshmem 0\ninactive_file 4096\n"
                                          "active_file 314572800\nhierarchical_memory_limit 536870912\n"
                                          "total_cache 314576896\ntotal_rss 409600\ntotal_shmem 0\n"
                                          "total_inactive_file 4096\ntotal_active_file 314572800\n";
    constexpr qint64 kReadThriceRoom = 536'870'912 - (315'142'144 - 314'576'896);
    // Shared memory and tmpfs files are file cache to "file" and "cache", yet on neither list of it.
    const QByteArray withShmem2 = "anon 0\nfile 600000000\nshmem 500000000\ninactive_file 60000000\n"
                                  "active_file 40000000\n";
    const QByteArray withShmem1 = "cache 0\nshmem 0\ntotal_cache 600000000\ntotal_shmem 500000000\n"
                                  "total_inactive_file 60000000\ntotal_active_file 40000000\n";
    struct Case
    {
        const char *what;
        QList<CgroupMemoryTexts> texts;
        qint64 room;
    };
    // clang-format off
    const Case cases[] = {
        {"version 2", {Version2(limit, usage, version2Stat)}, kLimit - (kUsage - kInactive - kActive)},
        {"version 1", {Version1(limit, usage, version1Stat)}, kLimit - (kUsage - kInactive - kActive)},
        {"version 2, a file read three times", {Version2(readThrice, readThriceUsage, readThriceVersion2)},
         kReadThriceRoom},
        {"version 1, a file read three times", {Version1(readThrice, readThriceUsage, readThriceVersion1)},
         kReadThriceRoom},
        {"version 2, the active line alone", {Version2(limit, usage, "active_file 266240\n")}, kLimit - kUsage + kActive},
        {"version 1, the active line alone", {Version1(limit, usage, "total_active_file 266240\n")},
         kLimit - kUsage + kActive},
        {"version 2, the inactive line alone", {Version2(limit, usage, "inactive_file 2145386496\n")},
         kLimit - kUsage + kInactive},
        {"version 1, the inactive line alone", {Version1(limit, usage, "total_inactive_file 2145386496\n")},
         kLimit - kUsage + kInactive},
        {"version 2, neither line", {Version2(limit, usage, "anon 466944\nfile 2145652736\n")}, kLimit - kUsage},
        {"version 1, neither line", {Version1(limit, usage, "total_cache 2145652736\n")}, kLimit - kUsage},
        {"version 1, the own lines alone, without the cgroups below",
         {Version1(limit, usage, "inactive_file 2145386496\nactive_file 266240\n")}, kLimit - kUsage},
        {"version 2, shared memory is used", {Version2("1000000000\n", "600000000\n", withShmem2)}, 500'000'000},
        {"version 1, shared memory is used", {Version1("1000000000\n", "600000000\n", withShmem1)}, 500'000'000},
        {"memory.stat missing", {Version2(limit, usage, "")}, kLimit - kUsage},
        {"only other keys ending in the lines'",
         {Version2(limit, usage, "total_inactive_file 2145386496\ntotal_active_file 266240\n")}, kLimit - kUsage},
        {"lines that are no figures", {Version2(limit, usage, "inactive_file lots\nactive_file -5\n")}, kLimit - kUsage},
        {"what the processes hold counts",
         {Version2("1000000000\n", "900000000\n", "inactive_file 200000000\nactive_file 100000000\n")},
         400'000'000},
        {"more cache than usage, read a moment apart",
         {Version2("1000000000\n", "500000000\n", "inactive_file 300000000\nactive_file 300000000\n")},
         1'000'000'000},
        {"lines beyond any count of bytes",
         {Version2("1000000000\n", "500000000\n",
                   "inactive_file 9223372036854775807\nactive_file 9223372036854775807\n")}, 1'000'000'000},
        {"usage above the limit, less its cache",
         {Version2("1000000000\n", "1200000000\n", "inactive_file 50000000\nactive_file 50000000\n")}, 0},
        {"each cgroup less its own cache",
         {Version2(limit, usage, version2Stat), Version2("3000000000\n", "2900000000\n", "inactive_file 0\n")},
         100'000'000},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CgroupRoom(c.texts), c.room);
    }
}

TEST(MemoryRoom, TheRoomIsTheLeastOfTheFiguresKnown)
{
    EXPECT_EQ(LeastKnown({24'000'000'000, 132'000'000, -1}), 132'000'000);
    EXPECT_EQ(LeastKnown({-1, 500, 0}), 0);
    EXPECT_EQ(LeastKnown({-1, -1, -1}), -1);
}

// A picture needing 0.4 GB was once refused for needing "more than the 24.2 GB available" under a limit
// of 0.5 GB on the process's address space: the system's figure, which no process limit lowers. A soft
// limit alone, under a hard one that the process may raise, holds it all the same until it does.
TEST(AvailableMemory, IsWhatTheAddressSpaceLimitLeaves)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the address space cannot be limited under AddressSanitizer";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool softAlone : {false, true}) {
        for (const rlim_t spare : {rlim_t(64) << 20, rlim_t(512) << 20}) {
            SCOPED_TRACE(testing::Message() << spare << (softAlone ? ", a soft limit alone" : ""));
            EXPECT_EXIT(ExitByAvailableUnderAnAddressSpaceLimit(spare, softAlone), testing::ExitedWithCode(0), "");
        }
    }
}

// A process in a memory cgroup of a few hundred megabytes: the cache of a file it read, larger than the
// limit, or read three times so that the kernel holds it on its active list, is room; the memory it
// holds is not.
TEST(AvailableMemory, CountsACgroupsFileCacheAsRoomAndWhatItsProcessHoldsAsNot)
{
    constexpr qint64 kLittle = 16 * kMB;
    struct Case
    {
        const char *what;
        qint64 limit;
        qint64 fileBytes;
        int reads;
        qint64 heldBytes;
        qint64 leastAfterReading;
    };
    // clang-format off
    const Case cases[] = {
        {"a file larger than the limit",  256 * kMB, 384 * kMB, 1, 128 * kMB, 128 * kMB},
        {"a file read three times",       512 * kMB, 300 * kMB, 3, 400 * kMB, 400 * kMB},
    };
    // clang-format on
    const qint64 available = AvailableMemory();
    if (available >= 0 && available < 1024 * kMB)
        GTEST_SKIP() << "only " << available << " bytes are available to the test";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("read.bin"));
        // A file of holes: reading it fills the cache as any other, without a write to the disk first.
        ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly) && QFile::resize(file, c.fileBytes));
        const MemoryCgroup cgroup = MakeMemoryCgroup(QStringLiteral("quendrel-test-%1").arg(getpid()), c.limit);
        if (cgroup.folder.isEmpty())
            GTEST_SKIP() << "no memory cgroup can be made below this process's own: " << qPrintable(cgroup.whyNot);
        const auto removeIt = RemovedAtTheEnd(cgroup);
        const std::optional<CgroupFindings> found =
            FindingsOfAChildIn(cgroup, file, c.reads, c.heldBytes, [] { return AvailableMemory(); });
        ASSERT_TRUE(found) << "the child process ended without telling what it found";
        if (!found->joined)
            GTEST_SKIP() << "a process cannot be moved into the cgroup made: " << found->failure;
        ASSERT_STREQ(found->failure, "");
        if (found->usageAfterReading < std::min(c.limit, c.fileBytes) * 3 / 4) {
            GTEST_SKIP() << "reading the file left the cgroup's usage at " << found->usageAfterReading
                         << " bytes: the temporary folder's files are not cached as the cgroup's";
        }
        EXPECT_GE(found->availableAfterReading, c.leastAfterReading);
        EXPECT_GE(found->availableWhileHolding, 0);
        EXPECT_LE(found->availableWhileHolding, c.limit - c.heldBytes + kLittle);
    }
}

// A process in a version 1 memory cgroup of 2 GB below one of 512 MB, reading only its own cgroup's
// files as a container that mounts no other sees them, has the room the parent's limit leaves it.
TEST(AvailableMemory, ACgroupsRoomIsBoundByItsParentsLimitSeenFromItsOwnFiles)
{
    constexpr qint64 kParent = 512 * kMB;
    constexpr qint64 kOwn = 2048 * kMB;
    constexpr qint64 kHeld = 128 * kMB;
    // What the child uses besides what it holds: more under AddressSanitizer, whose own memory counts.
    constexpr qint64 kBesides = 64 * kMB;
    const qint64 available = AvailableMemory();
    if (available >= 0 && available < 2 * kParent)
        GTEST_SKIP() << "only " << available << " bytes are available to the test";
    const MemoryCgroup parent = MakeMemoryCgroup(QStringLiteral("quendrel-test-%1").arg(getpid()), kParent);
    if (parent.folder.isEmpty())
        GTEST_SKIP() << "no memory cgroup can be made below this process's own: " << qPrintable(parent.whyNot);
    const auto removeParent = RemovedAtTheEnd(parent);
    if (parent.version2())
        GTEST_SKIP() << "a parent's limit shows in a cgroup's own files only in version 1";
    const MemoryCgroup own =
        MakeMemoryCgroupIn(parent.folder, parent.limitName, parent.usageName, QStringLiteral("own"), kOwn);
    if (own.folder.isEmpty())
        GTEST_SKIP() << "no memory cgroup can be made below the one made: " << qPrintable(own.whyNot);
    const auto removeOwn = RemovedAtTheEnd(own);
    const auto roomSeenFromItsOwnFiles = [&own] {
        return CgroupRoom({{CgroupVersion::One,
                            TextOf(own.folder + u'/' + own.limitName),
                            {},
                            TextOf(own.usage()),
                            TextOf(own.folder + QStringLiteral("/memory.stat"))}});
    };
    const std::optional<CgroupFindings> found = FindingsOfAChildIn(own, {}, 0, kHeld, roomSeenFromItsOwnFiles);
    ASSERT_TRUE(found) << "the child process ended without telling what it found";
    if (!found->joined)
        GTEST_SKIP() << "a process cannot be moved into the cgroup made: " << found->failure;
    ASSERT_STREQ(found->failure, "");
    EXPECT_LE(found->availableAfterReading, kParent);
    EXPECT_GE(found->availableAfterReading, kParent - kBesides);
    EXPECT_LE(found->availableWhileHolding, kParent - kHeld);
    EXPECT_GE(found->availableWhileHolding, kParent - kHeld - kBesides);
}
