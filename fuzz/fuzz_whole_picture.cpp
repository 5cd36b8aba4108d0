// Checks arbitrary bytes for a whole BMP picture. The check must never crash nor read outside the bytes,
// must leave the device where it found it, and must call whole whatever is not a BMP.
#include "picture_files/WholePictureCheck.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!buffer.open(QIODevice::ReadOnly))
        std::abort();
    const bool whole = HoldsWholePicture(buffer);
    if (buffer.pos() != 0)
        std::abort();
    if (!whole && !buffer.data().startsWith("BM"))
        std::abort();
    return 0;
}
