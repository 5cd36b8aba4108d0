#pragma once

// Decoding while the memory glibc hands out holds a known byte, so that a pixel no decoder wrote shows:
// two decodes under different bytes differ there. Header-only, like PixelFixtures.h.

#include "picture/Picture.h"

#include <malloc.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

/// Fills the blocks of up to 1 KB that glibc keeps for each thread to hand out again, which it hands
/// out without M_PERTURB's fill, with `byte`: every size gets as many blocks as the cache keeps (7), each
/// filled and then freed. A block handed out from there holds `byte` but for its first 16 bytes, where
/// the cache keeps its links.
inline void FillCachedFreeBlocks(uchar byte)
{
    constexpr std::size_t kLargestCached = 1032;
    constexpr int kCachedOfEachSize = 7;
    std::vector<void *> blocks;
    blocks.reserve(kLargestCached / 16 * kCachedOfEachSize);
    for (std::size_t size = 24; size <= kLargestCached; size += 16) {
        for (int i = 0; i < kCachedOfEachSize; ++i) {
            blocks.push_back(std::malloc(size));
            std::memset(blocks.back(), byte, size);
        }
    }
    for (void *block : blocks)
        std::free(block);
}

/// `decode` run while fresh memory holds the complement of `perturb`: glibc fills what it hands out with
/// it (M_PERTURB). With the threshold of mapped allocations raised, every picture comes from the heap,
/// where that fill reaches, and the blocks of the per-thread cache, which it does not reach, are filled
/// beforehand.
inline Picture DecodedWithPerturb(int perturb, const std::function<Picture()> &decode)
{
    mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_PERTURB, perturb);
    FillCachedFreeBlocks(uchar(~perturb));
    Picture picture = decode();
    mallopt(M_PERTURB, 0);
    return picture;
}

/// The two decodes of `decode`, one under each of `perturbs`.
inline std::pair<Picture, Picture> DecodedTwice(const std::array<int, 2> &perturbs,
                                                const std::function<Picture()> &decode)
{
    return {DecodedWithPerturb(perturbs[0], decode), DecodedWithPerturb(perturbs[1], decode)};
}
