// The memory a picture may take is what the process may still have: the least of what the system can
// give and what the process's own limits leave, its address space and its cgroups, each worked out from
// the kernel's texts as given.

#include "picture_files/MemoryRoom.h"
#include "picture_files/PictureBudget.h"
#include "support/AddressSpace.h"
#include "support/Sanitizers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr qint64 kKB = 1024;

/// Ends the process with status 0 when the memory available, with `spareBytes` of address space to
/// spare, is known and at most that spare; 1 otherwise, with the figure on stderr. Meant for a fresh
/// process of its own (a death test).
[[noreturn]] void ExitByAvailableWithin(rlim_t spareBytes)
{
    LimitAddressSpaceTo(spareBytes);
    const qint64 available = AvailableMemory();
    std::fprintf(stderr, "available %lld\n", static_cast<long long>(available));
    std::fflush(stderr);
    std::_Exit(available >= 0 && rlim_t(available) <= spareBytes ? 0 : 1);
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
        return CgroupMemoryFiles{folder + QStringLiteral("/memory.max"), folder + QStringLiteral("/memory.current")};
    };
    const auto v1 = [](const QString &folder) {
        return CgroupMemoryFiles{folder + QStringLiteral("/memory.limit_in_bytes"),
                                 folder + QStringLiteral("/memory.usage_in_bytes")};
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
        {"no limit", {{"max\n", "575377408\n"}}, -1},
        {"a limit", {{"1073741824\n", "575377408\n"}}, 1073741824 - 575377408},
        {"usage above the limit", {{"536870912\n", "575377408\n"}}, 0},
        {"usage at the limit", {{"536870912\n", "536870912\n"}}, 0},
        {"the usage missing", {{"536870912\n", ""}}, 536870912},
        {"the limit missing", {{"", "575377408\n"}}, -1},
        {"both missing", {{"", ""}}, -1},
        {"version 1 without a limit", {{unlimited4k, "575377408\n"}, {unlimited64k, "1000\n"}}, -1},
        {"a limit above", {{"max\n", "100\n"}, {"2000\n", "500\n"}, {"max\n", "100\n"}}, 1500},
        {"the least of several", {{"5000\n", "1000\n"}, {"3000\n", "1000\n"}, {"9000\n", "2000\n"}}, 2000},
        {"a limit that is no figure", {{"lots\n", "100\n"}}, -1},
        {"none", {}, -1},
    };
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
// of 0.5 GB on the process's address space: the system's figure, which no process limit lowers.
TEST(AvailableMemory, IsAtMostWhatTheAddressSpaceLimitLeaves)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the address space cannot be limited under AddressSanitizer";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const rlim_t spare : {rlim_t(64) << 20, rlim_t(512) << 20}) {
        SCOPED_TRACE(spare);
        EXPECT_EXIT(ExitByAvailableWithin(spare), testing::ExitedWithCode(0), "");
    }
}
