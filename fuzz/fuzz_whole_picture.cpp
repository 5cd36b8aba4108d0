// Checks arbitrary bytes for a whole BMP, GIF or XBM picture, and for a whole TGA picture as a file read
// by its name is checked. The check must never crash nor read outside the bytes, must leave the device
// where it found it, and must call whole whatever is not a BMP, a GIF or text that Qt reads as XBM.
#include "picture/WholePictureCheck.h"

#include <QBuffer>
#include <QImageReader>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!buffer.open(QIODevice::ReadOnly))
        std::abort();
    // TGA has no signature: any bytes may be a TGA file by its name.
    HoldsWholePicture(buffer, "tga");
    if (buffer.pos() != 0)
        std::abort();
    const bool whole = HoldsWholePicture(buffer);
    if (buffer.pos() != 0)
        std::abort();
    const QByteArray signature = buffer.data().left(6);
    const bool checked = signature.startsWith("BM") || signature == "GIF87a" || signature == "GIF89a";
    if (whole || checked)
        return 0;
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (reader.format() != "xbm")
        std::abort();
    return 0;
}
