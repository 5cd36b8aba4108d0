// Finds the views of arbitrary bytes as an MPO file; every range found must lie inside the bytes. The
// index looked for in the first half alone must be read from that half only, and name views inside the
// whole.
#include "picture_files/MpoFrames.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto inside = [&](qsizetype offset, qsizetype length) {
        return offset >= 0 && length >= 2 && offset + length <= bytes.size();
    };
    const auto sound = [&](const MpoFrames &frames) {
        return inside(frames.leftOffset, frames.leftSize) && inside(frames.rightOffset, frames.rightSize) &&
               frames.rightOffset >= frames.leftOffset + frames.leftSize;
    };
    // A copy of its own, so that the sanitizer sees any read past the head.
    const QByteArray head = bytes.first(bytes.size() / 2).toByteArray();
    if (const auto byIndex = FindMpoFramesByIndex(head, bytes.size()); byIndex && !sound(*byIndex))
        std::abort();
    const MpoFrames frames = FindMpoFrames(bytes);
    if (frames.HasBothViews() && !sound(frames))
        std::abort();
    return 0;
}
