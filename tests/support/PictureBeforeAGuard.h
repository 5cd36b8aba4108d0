#pragma once

// A picture made in recycled memory that ends where the process's memory ends: a write past its last
// pixel faults at once, where in a picture among others it lands in memory nobody reads, unseen even by
// AddressSanitizer, which does not watch memory mapped by hand.

#include "app/PictureType.h"
#include "picture/RecycledPictureMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <vector>

/// @brief Makes the next picture of a size made in recycled memory (see NewPictureInRecycledMemory)
///        end before a guard that no access passes, while the object lives.
///
/// The system places a new mapping in the highest gap that holds it: the guard is reserved, its lower
/// part given back as the gap for the picture, and every higher gap that would hold the picture
/// filled first. Whether the picture did land there, Holds tells.
class PictureBeforeAGuard
{
public:
    /// For a picture of `width` x `height` pixels, with `guardBytes` of guard after it.
    PictureBeforeAGuard(int width, int height, std::size_t guardBytes)
    {
        const auto page = std::size_t(sysconf(_SC_PAGESIZE));
        myBytes = (std::size_t(width) * 4 * std::size_t(height) + page - 1) / page * page;
        myGuardBytes = (guardBytes + page - 1) / page * page;
        ReleaseRecycledPictureMemory();
        void *const reserved = mmap(nullptr, myBytes + myGuardBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (reserved == MAP_FAILED)
            return;
        myGap = static_cast<char *>(reserved);
        munmap(myGap, myBytes);
        for (int tries = 0; tries < 256; ++tries) {
            void *const filler = mmap(nullptr, myBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (filler == MAP_FAILED)
                return;
            if (filler == myGap) {
                munmap(filler, myBytes);
                return;
            }
            myFillers.push_back(filler);
        }
    }

    ~PictureBeforeAGuard()
    {
        for (void *const filler : myFillers)
            munmap(filler, myBytes);
        if (myGap)
            munmap(myGap + myBytes, myGuardBytes);
    }

    PictureBeforeAGuard(const PictureBeforeAGuard &) = delete;
    PictureBeforeAGuard &operator=(const PictureBeforeAGuard &) = delete;

    /// Whether `picture`'s memory is the gap before the guard.
    bool Holds(const Picture &picture) const
    {
        return myGap && picture.constBits() == reinterpret_cast<uchar *>(myGap);
    }

private:
    std::size_t myBytes = 0;
    std::size_t myGuardBytes = 0;
    char *myGap = nullptr;
    std::vector<void *> myFillers;
};
