#include "BenchPictures.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QRandomGenerator>

#include <cmath>
#include <map>
#include <utility>

namespace {

/// The payload of a minimal big-endian Exif segment: a TIFF header and an empty IFD.
const QByteArray kExifPayload("Exif\0\0MM\0\x2A\0\0\0\x08\0\0\0\0\0\0", 20);

void AppendBigEndian16(QByteArray &bytes, quint32 value)
{
    bytes.append(char(value >> 8)).append(char(value));
}

void AppendBigEndian32(QByteArray &bytes, quint32 value)
{
    AppendBigEndian16(bytes, value >> 16);
    AppendBigEndian16(bytes, value & 0xFFFFu);
}

QByteArray Segment(unsigned char marker, const QByteArray &payload)
{
    QByteArray segment;
    segment.append(char(0xFF)).append(char(marker));
    AppendBigEndian16(segment, quint32(payload.size() + 2));
    return segment + payload;
}

/// The multi-picture index naming two pictures of the given sizes, the second at `rightOffset` from
/// the index's TIFF header.
QByteArray MpfPayload(quint32 leftSize, quint32 rightSize, quint32 rightOffset)
{
    QByteArray tiff("MM\0\x2A\0\0\0\x08", 8);
    AppendBigEndian16(tiff, 3); // fields
    tiff.append(QByteArray("\xB0\x00\x00\x07\x00\x00\x00\x04"
                           "0100",
                           12));
    tiff.append(QByteArray("\xB0\x01\x00\x04\x00\x00\x00\x01\x00\x00\x00\x02", 12));
    tiff.append(QByteArray("\xB0\x02\x00\x07\x00\x00\x00\x20", 8));
    AppendBigEndian32(tiff, 8 + 2 + 3 * 12 + 4); // the entries follow the IFD
    AppendBigEndian32(tiff, 0);                  // no next IFD
    AppendBigEndian32(tiff, 0x20020002u);        // representative baseline picture
    AppendBigEndian32(tiff, leftSize);
    AppendBigEndian32(tiff, 0);
    AppendBigEndian32(tiff, 0);
    AppendBigEndian32(tiff, 0x00020002u); // the other eye's picture
    AppendBigEndian32(tiff, rightSize);
    AppendBigEndian32(tiff, rightOffset);
    AppendBigEndian32(tiff, 0);
    return QByteArray("MPF\0", 4) + tiff;
}

Picture Pattern(int width, int height, int seed)
{
    Picture picture = NewPicture(width, height);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb((x + seed) & 0xFF, (y * 3 + seed) & 0xFF, (x ^ y) & 0xFF);
    }
    return picture;
}

} // namespace

const PatternPair &Patterns(int width, int height)
{
    static std::map<std::pair<int, int>, PatternPair> made;
    const auto [place, isNew] = made.try_emplace({width, height});
    if (isNew)
        place->second = PatternPair{Pattern(width, height, 0), Pattern(width, height, 17)};
    return place->second;
}

Picture SyntheticPhoto(int width, int height, int shift, quint32 seed)
{
    // About 0.3 bytes a pixel as a JPEG of quality 92, as a 24-megapixel camera file holds.
    constexpr int kGrain = 6;
    Picture picture = NewPictureToOverwrite(width, height);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        const double v = double(y) / height;
        const double wave = 3.0 * std::sin(y * 0.31);
        for (int x = 0; x < width; ++x) {
            const int sx = x + shift;
            const double u = double(sx) / width;
            // Light falling off over the frame, shapes of 400-pixel cells with their own colours, a fine
            // texture and grain in each channel.
            const int light = int(150 + 60 * std::sin(6.0 * u + 2.0 * v) * std::cos(3.0 * v));
            const int cell = ((sx / 400) * 7 + (y / 400) * 13) & 15;
            const int texture = int(18 * std::sin(sx * 0.7 + wave));
            const quint32 grain = random.generate();
            const auto noise = [grain](int byte) { return int((grain >> (8 * byte)) % (2 * kGrain + 1)) - kGrain; };
            const int r = light + cell * 5 - 40 + texture + noise(0);
            const int g = light - cell * 3 + texture + noise(1);
            const int b = light / 2 + cell * 6 + noise(2);
            row[x] = qRgb(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
        }
    }
    return picture;
}

QByteArray JpegBytes(const Picture &picture, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(picture);
    return bytes;
}

QByteArray TwoViewMpo(const QByteArray &leftJpeg, const QByteArray &rightJpeg)
{
    // Each view: start of image, the Exif segment, then the rest of its JPEG file.
    const QByteArray start("\xFF\xD8", 2);
    const QByteArray exif = Segment(0xE1, kExifPayload);
    const QByteArray right = start + exif + rightJpeg.mid(2);
    // The index's size does not depend on its numbers, so a first pass gives every offset.
    const qsizetype indexSize = Segment(0xE2, MpfPayload(0, 0, 0)).size();
    const qsizetype leftSize = start.size() + exif.size() + indexSize + leftJpeg.size() - 2;
    // The TIFF header stands after the index segment's marker, length and "MPF\0".
    const qsizetype tiffOffset = start.size() + exif.size() + 4 + 4;
    const QByteArray index =
        Segment(0xE2, MpfPayload(quint32(leftSize), quint32(right.size()), quint32(leftSize - tiffOffset)));
    return start + exif + index + leftJpeg.mid(2) + right;
}

QByteArray TwoViewMpoWithoutIndex(const QByteArray &leftJpeg, const QByteArray &rightJpeg, qsizetype trailing)
{
    const QByteArray start("\xFF\xD8", 2);
    const QByteArray exif = Segment(0xE1, kExifPayload);
    return start + exif + leftJpeg.mid(2) + start + exif + rightJpeg.mid(2) + QByteArray(trailing, '\0');
}

QByteArray GreyPngBytes(const Picture &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(90); // a fast compression: the file is made once, its size matters little
    writer.write(picture.convertToFormat(QImage::Format_Grayscale8));
    return bytes;
}

bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

const Picture &DocumentPicture()
{
    constexpr int kWidth = 6000;
    constexpr int kHeight = 4000;
    static const Picture picture = [] {
        Picture made = NewPicture(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y) {
            auto *row = reinterpret_cast<QRgb *>(made.scanLine(y));
            for (int x = 0; x < kWidth; ++x)
                row[x] = qRgb(x & 0xFF, (y * 3) & 0xFF, (x ^ y) & 0xFF);
        }
        return made;
    }();
    return picture;
}
