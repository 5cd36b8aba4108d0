// Checks arbitrary bytes for a whole BMP or GIF picture. The check must never crash nor read outside the
// bytes, must leave the device where it found it, and must call whole whatever is not a BMP or a GIF.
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
    const QByteArray signature = buffer.data().left(6);
    const bool checked = signature.startsWith("BM") || signature == "GIF87a" || signature == "GIF89a";
    if (!whole && !checked)
        std::abort();
    return 0;
}
