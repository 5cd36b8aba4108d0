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
#include <optional>
#include <vector>

// A failure names the files, not the bytes of their strings.
static void PrintTo(const CgroupMemoryFiles &files, std::ostream *out)
{
    *out << '{' << qPrintable(files.limit) << ", " << qPrintable(files.usage) << ", " << qPrintable(files.stat) << ", "
         << files.inactiveFile.constData() << '}';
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

/// In a child process moved into `cgroup`: reads the file at `path` whole with plain reads, then holds
/// `heldBytes` of memory, every page of it touched, and tells what it found; nothing where it ended
/// without telling.
std::optional<CgroupFindings> FindingsOfAChildIn(const MemoryCgroup &cgroup, const QString &path, qint64 heldBytes)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        CgroupFindings found;
        const QString whyNotJoined =
            WriteKernelFile(cgroup.folder + QStringLiteral("/cgroup.procs"), QByteArray::number(qint64(getpid())));
        found.joined = whyNotJoined.isEmpty();
        const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (!found.joined || fd < 0) {
            std::snprintf(found.failure, sizeof found.failure, "%s",
                          found.joined ? "the file could not be opened" : qPrintable(whyNotJoined));
        } else {
            std::vector<char> piece(kMB);
            while (read(fd, piece.data(), piece.size()) > 0) {
            }
            found.usageAfterReading = TextOf(cgroup.usage).trimmed().toLongLong();
            found.availableAfterReading = AvailableMemory();
            void *held = mmap(nullptr, size_t(heldBytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (held == MAP_FAILED) {
                std::snprintf(found.failure, sizeof found.failure, "the memory to hold could not be mapped");
            } else {
                std::memset(held, 1, size_t(heldBytes));
                found.availableWhileHolding = AvailableMemory();
            }
        }
        const bool told = write(ends[1], &found, sizeof found) == sizeof found;
        std::_Exit(told ? 0 : 1);
    }
    close(ends[1]);
    CgroupFindings found;
    const bool told = child > 0 && read(ends[0], &found, sizeof found) == sizeof found;
    close(ends[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return told ? std::optional(found) : std::nullopt;
}

/// The texts of a version 2 cgroup's memory files, and of a version 1 one's.
CgroupMemoryTexts Version2(const QByteArray &limit, const QByteArray &usage, const QByteArray &stat = {})
{
    return {limit, usage, stat, "inactive_file"};
}
CgroupMemoryTexts Version1(const QByteArray &limit, const QByteArray &usage, const QByteArray &stat = {})
{
    return {limit, usage, stat, "total_inactive_file"};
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
        return CgroupMemoryFiles{folder + QStringLiteral("/memory.max"), folder + QStringLiteral("/memory.current"),
                                 folder + QStringLiteral("/memory.stat"), "inactive_file"};
    };
    // Version 1's inactive_file leaves out the cgroups below, which its usage counts.
    const auto v1 = [](const QString &folder) {
        return CgroupMemoryFiles{folder + QStringLiteral("/memory.limit_in_bytes"),
                                 folder + QStringLiteral("/memory.usage_in_bytes"),
                                 folder + QStringLiteral("/memory.stat"), "total_inactive_file"};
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

// In a cgroup of 2 GB, after reading a file of 3 GB, the room was once taken as 299,008 bytes, and every
// picture refused: 2,145,386,496 bytes of its usage were file cache that the kernel would have dropped
// for the first allocation.
TEST(MemoryRoom, ACgroupsInactiveFileCacheIsRoom)
{
    constexpr qint64 kLimit = 2'147'483'648;
    constexpr qint64 kUsage = 2'146'136'064;
    constexpr qint64 kCache = 2'145'386'496;
    const QByteArray limit = QByteArray::number(kLimit) + '\n';
    const QByteArray usage = QByteArray::number(kUsage) + '\n';
    const QByteArray version2Stat = "anon 466944\nfile 2145652736\nkernel 282624\nshmem 0\ninactive_anon 0\n"
                                    "active_anon 466944\ninactive_file 2145386496\nactive_file 266240\n"
                                    "unevictable 0\n";
    // The processes are in a cgroup below, whose cache only the total counts.
    const QByteArray version1Stat = "cache 0\nrss 0\ninactive_anon 0\nactive_anon 0\ninactive_file 0\n"
                                    "active_file 0\nhierarchical_memory_limit 2147483648\ntotal_cache 2145652736\n"
                                    "total_rss 466944\ntotal_inactive_anon 0\ntotal_active_anon 466944\n"
                                    "total_inactive_file 2145386496\ntotal_active_file 266240\n";
    const QByteArray statWithoutTheLine = "anon 466944\nfile 2145652736\nactive_file 266240\n";
    struct Case
    {
        const char *what;
        QList<CgroupMemoryTexts> texts;
        qint64 room;
    };
    // clang-format off
    const Case cases[] = {
        {"version 2", {Version2(limit, usage, version2Stat)}, kLimit - (kUsage - kCache)},
        {"version 1", {Version1(limit, usage, version1Stat)}, kLimit - (kUsage - kCache)},
        {"version 2 without the line", {Version2(limit, usage, statWithoutTheLine)}, kLimit - kUsage},
        {"version 1 without the line", {Version1(limit, usage, statWithoutTheLine)}, kLimit - kUsage},
        {"memory.stat missing", {Version2(limit, usage, "")}, kLimit - kUsage},
        {"only another key ending in the line's",
         {Version2(limit, usage, "total_inactive_file 2145386496\n")}, kLimit - kUsage},
        {"a line that is no figure", {Version2(limit, usage, "inactive_file lots\n")}, kLimit - kUsage},
        {"what the processes hold counts",
         {Version2("1000000000\n", "900000000\n", "inactive_file 300000000\n")}, 400'000'000},
        {"more cache than usage, read a moment apart",
         {Version2("1000000000\n", "500000000\n", "inactive_file 800000000\n")}, 1'000'000'000},
        {"usage above the limit, less its cache",
         {Version2("1000000000\n", "1200000000\n", "inactive_file 100000000\n")}, 0},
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
// limit, is room; the memory it holds is not.
TEST(AvailableMemory, CountsACgroupsFileCacheAsRoomAndWhatItsProcessHoldsAsNot)
{
    constexpr qint64 kLimit = 256 * kMB;
    constexpr qint64 kLittle = 16 * kMB;
    const qint64 available = AvailableMemory();
    if (available >= 0 && available < 2 * kLimit)
        GTEST_SKIP() << "only " << available << " bytes are available to the test";
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("read.bin"));
    // A file of holes: reading it fills the cache as any other, without a write to the disk first.
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly) && QFile::resize(file, kLimit * 3 / 2));
    const MemoryCgroup cgroup = MakeMemoryCgroup(QStringLiteral("quendrel-test-%1").arg(getpid()), kLimit);
    if (cgroup.folder.isEmpty())
        GTEST_SKIP() << "no memory cgroup can be made below this process's own: " << qPrintable(cgroup.whyNot);
    const auto removeIt = qScopeGuard([&cgroup] {
        EXPECT_EQ(rmdir(QFile::encodeName(cgroup.folder).constData()), 0)
            << qPrintable(cgroup.folder) << ": " << std::strerror(errno);
    });
    const std::optional<CgroupFindings> found = FindingsOfAChildIn(cgroup, file, kLimit / 2);
    ASSERT_TRUE(found) << "the child process ended without telling what it found";
    if (!found->joined)
        GTEST_SKIP() << "a process cannot be moved into the cgroup made: " << found->failure;
    ASSERT_STREQ(found->failure, "");
    if (found->usageAfterReading < kLimit * 3 / 4) {
        GTEST_SKIP() << "reading the file left the cgroup's usage at " << found->usageAfterReading
                     << " bytes: the temporary folder's files are not cached as the cgroup's";
    }
    EXPECT_GE(found->availableAfterReading, kLimit / 2);
    EXPECT_GE(found->availableWhileHolding, 0);
    EXPECT_LE(found->availableWhileHolding, kLimit / 2 + kLittle);
}
