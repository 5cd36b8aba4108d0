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
/// A guard is reserved with room below it for the picture's memory, then pictures of the size are made
/// until one lands in that room (the system places a mapping in the highest gap that holds it); given
/// back last, its memory is the block the next picture of the size takes. Whether it did, Holds tells.
class PictureBeforeAGuard
{
public:
    /// For a picture of `width` x `height` pixels, with `guardBytes` of guard after it.
    PictureBeforeAGuard(int width, int height, std::size_t guardBytes)
    {
        const auto page = std::size_t(sysconf(_SC_PAGESIZE));
        const std::size_t bytes = (std::size_t(width) * 4 * std::size_t(height) + page - 1) / page * page;
        myGuardBytes = (guardBytes + page - 1) / page * page;
        ReleaseRecycledPictureMemory();
        void *const reserved = mmap(nullptr, bytes + myGuardBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (reserved == MAP_FAILED)
            return;
        myGap = static_cast<uchar *>(reserved);
        myGuard = myGap + bytes;
        munmap(myGap, bytes);
        std::vector<Picture> elsewhere;
        for (int tries = 0; tries < 1024; ++tries) {
            Picture picture = NewPictureInRecycledMemory(width, height);
            if (picture.constBits() == myGap) {
                elsewhere.clear();
                return;
            }
            elsewhere.push_back(std::move(picture));
        }
    }

    ~PictureBeforeAGuard()
    {
        if (myGuard)
            munmap(myGuard, myGuardBytes);
    }

    PictureBeforeAGuard(const PictureBeforeAGuard &) = delete;
    PictureBeforeAGuard &operator=(const PictureBeforeAGuard &) = delete;

    /// Whether `picture`'s memory is the room before the guard.
    bool Holds(const Picture &picture) const { return myGap && picture.constBits() == myGap; }

private:
    std::size_t myGuardBytes = 0;
    uchar *myGap = nullptr;
    uchar *myGuard = nullptr;
};
