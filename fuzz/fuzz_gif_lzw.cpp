// The GIF decoder against giflib, which the program read GIF files with before: arbitrary LZW data, of
// any minimum code size and row width, must give giflib's rows, up to the same row.
#include "support/GiflibReference.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    constexpr std::size_t kHeadBytes = 3;
    // Rows of at most a million pixels in all, as the data of a fuzzing input gives at most a few.
    constexpr int kMostPixels = 1 << 20;
    if (size < kHeadBytes)
        return 0;
    const int minimumCodeSize = 2 + data[0] % 7;
    const int width = 1 + (data[1] | (data[2] & 0x01) << 8);
    const int rows = std::min(65000, kMostPixels / width);
    const QByteArray lzw(reinterpret_cast<const char *>(data + kHeadBytes), qsizetype(size - kHeadBytes));
    const GifIndexRows expected = GiflibRows(lzw, minimumCodeSize, width, rows);
    const GifIndexRows decoded = GifLzwRows(lzw, minimumCodeSize, width, rows);
    if (!(decoded == expected)) {
        std::fprintf(stderr, "fuzz_gif_lzw: %zu rows where giflib gives %zu\n", decoded.rows.size(),
                     expected.rows.size());
        std::abort();
    }
    return 0;
}
