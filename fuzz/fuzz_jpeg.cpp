// Decodes arbitrary bytes as a JPEG file, as the program does: the size the header declares is read
// first, and only a picture within the fuzzing budget, its scans included, is decoded. The decoder may
// refuse the bytes, but never hand on bytes whose header it sized; whatever it gives back must be a
// picture of the working kind of the declared size, and decoded or refused alike, at the same size,
// when the bytes arrive a few at a time or are read in pieces; it must never crash. The walk over a
// stream's markers, JpegDataCoversEveryComponent, must find every component of a picture that decodes
// carried by a scan, as the decoder found it.
#include "FuzzBudget.h"

#include "picture_files/JpegDecode.h"
#include "picture_files/JpegHeader.h"
#include "picture_files/JpegScanCoverage.h"
#include "picture_files/PictureBudget.h"

#include <QBuffer>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void Require(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz_jpeg: %s\n", what);
    std::abort();
}

std::optional<QSize> DeclaredSize(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    return JpegDeclaredSize(buffer);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QSize> declared = DeclaredSize(bytes);
    if (!declared)
        return 0;
    Require(declared->width() > 0 && declared->height() > 0, "a declared side of 0");
    if (PictureBytes(*declared) > kFuzzBudgetBytes || !JpegScansWithinFuzzBudget(bytes, *declared))
        return 0;

    const std::optional<Picture> picture = DecodeJpeg(bytes);
    Require(picture.has_value(), "bytes with a JPEG header handed on");
    if (!picture->isNull()) {
        Require(picture->format() == QImage::Format_RGB32, "a picture not of the working kind");
        Require(picture->size() == *declared, "a picture of another size than its header declared");
        Require(JpegDataCoversEveryComponent(bytes), "a picture decoded whose components the marker walk misses");
    }

    // libjpeg-turbo decodes a block by a faster path only while its buffer holds bytes enough for a whole
    // block, and on corrupt entropy data the two paths may not agree: the pixels of a corrupt picture may
    // differ with where the pieces end. Whether it decodes, and its size, may not.
    const auto alike = [&picture](const std::optional<Picture> &other) {
        return other.has_value() && other->isNull() == picture->isNull() && other->size() == picture->size();
    };

    // Bytes read from a file arrive in pieces of any length; the size of the input picks one here.
    const qsizetype step = 1 + qsizetype(size % 509);
    const ArrivingBytes arriving{bytes.constData(), [&](qsizetype had) { return std::min(bytes.size(), had + step); }};
    const std::optional<Picture> arrived = DecodeJpeg(arriving);
    Require(alike(arrived), "bytes arriving in pieces decoded or refused differently");

    // Bytes read from a file come a buffer at a time.
    qsizetype offset = 0;
    const BytesReadInPieces pieces{[&](char *into, qsizetype most) {
        const qsizetype read = std::min(most, bytes.size() - offset);
        std::memcpy(into, bytes.constData() + offset, std::size_t(read));
        offset += read;
        return read;
    }};
    const std::optional<Picture> read = DecodeJpeg(pieces);
    Require(alike(read), "bytes read in pieces decoded or refused differently");
    return 0;
}
