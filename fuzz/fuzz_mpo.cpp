// Finds the views of arbitrary bytes as an MPO file; every range found must lie inside the bytes.
#include "picture/MpoFrames.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const MpoFrames frames = FindMpoFrames(bytes);
    if (!frames.HasBothViews())
        return 0;
    const auto inside = [&](qsizetype offset, qsizetype length) {
        return offset >= 0 && length >= 2 && offset + length <= bytes.size();
    };
    if (!inside(frames.leftOffset, frames.leftSize) || !inside(frames.rightOffset, frames.rightSize) ||
        frames.rightOffset < frames.leftOffset + frames.leftSize)
        std::abort();
    return 0;
}
