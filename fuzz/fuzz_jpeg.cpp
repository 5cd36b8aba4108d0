// Decodes arbitrary bytes as a JPEG file: the decoder may refuse them or hand them on, but whatever it
// gives back must be a picture of the working kind within the side limit, and it must never crash.
#include "picture/JpegDecode.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<Picture> picture = DecodeJpeg(bytes);
    if (!picture || picture->isNull())
        return 0;
    if (picture->format() != QImage::Format_RGB32 || picture->width() < 1 || picture->height() < 1 ||
        picture->width() > kMaxPictureSide || picture->height() > kMaxPictureSide)
        std::abort();
    return 0;
}
