#pragma once

#include "picture_files/PictureBudget.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>

/// The address space the process holds now, in bytes.
inline rlim_t AddressSpaceBytes()
{
    unsigned long pages = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return rlim_t(pages) * rlim_t(getpagesize());
}

/// Leaves the process `spareBytes` of address space beyond what it holds now, for the rest of its life:
/// for a process of its own (a death test).
inline void LimitAddressSpaceTo(rlim_t spareBytes)
{
    // Each thread's first allocation would reserve an arena of its own, 64 MB of address space: the
    // threads of the work pool would take the spare before any picture did.
    mallopt(M_ARENA_MAX, 1);
    const rlim_t limit = AddressSpaceBytes() + spareBytes;
    const rlimit space{limit, limit};
    setrlimit(RLIMIT_AS, &space);
}

/// Runs `open` with only `spareBytes` of address space beyond what the process holds, and ends the
/// process: status 0 when the open gave OverMemory, 1 when it gave anything else, 2 when what it could
/// not allocate was thrown out of it. Meant for a fresh process of its own (a death test).
[[noreturn]] inline void ExitByOpeningWithin(const std::function<OpenFailure()> &open, rlim_t spareBytes)
{
    LimitAddressSpaceTo(spareBytes);
    try {
        std::_Exit(open() == OpenFailure::OverMemory ? 0 : 1);
    } catch (const std::bad_alloc &) {
        std::fputs("the open threw what it could not allocate\n", stderr);
        std::_Exit(2);
    }
}

/// Runs `open` with each spare of address space from `mostSpare` down to `leastSpare`, `step` less each
/// time: what the process holds is taken afresh before each, and the limit lifted after each. Ends the
/// process: status 0 when every open either opened or gave OverMemory, and some gave OverMemory; 1
/// otherwise, naming on stderr the spare and what the open gave; 2 when what it could not allocate was
/// thrown out of it. Wherever the memory runs out on the way, the open tells it as such. Meant for a
/// fresh process of its own (a death test).
[[noreturn]] inline void ExitByOpeningWithEachSpare(const std::function<OpenFailure()> &open, rlim_t leastSpare,
                                                    rlim_t mostSpare, rlim_t step)
{
    mallopt(M_ARENA_MAX, 1);
    // glibc would otherwise raise its threshold for mapping a block of its own to the largest block
    // freed, and keep such blocks for the next open: no open after the first would ask for them again.
    mallopt(M_MMAP_THRESHOLD, 128 << 10);
    rlimit unlimited{};
    getrlimit(RLIMIT_AS, &unlimited);
    bool refused = false;
    for (rlim_t spare = mostSpare; spare >= leastSpare && spare <= mostSpare; spare -= step) {
        malloc_trim(0);
        const rlimit space{AddressSpaceBytes() + spare, unlimited.rlim_max};
        setrlimit(RLIMIT_AS, &space);
        OpenFailure failure = OpenFailure::None;
        try {
            failure = open();
        } catch (const std::bad_alloc &) {
            std::fprintf(stderr, "with %llu bytes to spare the open threw what it could not allocate\n",
                         static_cast<unsigned long long>(spare));
            std::_Exit(2);
        }
        setrlimit(RLIMIT_AS, &unlimited);
        if (failure != OpenFailure::None && failure != OpenFailure::OverMemory) {
            std::fprintf(stderr, "with %llu bytes to spare the open gave failure %d\n",
                         static_cast<unsigned long long>(spare), int(failure));
            std::_Exit(1);
        }
        refused = refused || failure == OpenFailure::OverMemory;
    }
    std::_Exit(refused ? 0 : 1);
}

/// @brief While it lives, the processes that death tests start afresh take their memory from one pool
/// (no thread's arena of its own, whose reserve would give what the limit refuses) and map each block
/// of 128 KB or more on its own, handing it back when it is freed: glibc reads these from the
/// environment as it starts.
class OneMemoryPoolInFreshProcesses
{
public:
    OneMemoryPoolInFreshProcesses()
    {
        qputenv("MALLOC_ARENA_MAX", "1");
        qputenv("MALLOC_MMAP_THRESHOLD_", QByteArray::number(128 << 10));
    }
    ~OneMemoryPoolInFreshProcesses()
    {
        qunsetenv("MALLOC_ARENA_MAX");
        qunsetenv("MALLOC_MMAP_THRESHOLD_");
    }
    OneMemoryPoolInFreshProcesses(const OneMemoryPoolInFreshProcesses &) = delete;
    OneMemoryPoolInFreshProcesses &operator=(const OneMemoryPoolInFreshProcesses &) = delete;
};
