#pragma once

#include "picture_files/PictureBudget.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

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
