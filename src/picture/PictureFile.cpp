#include "PictureFile.h"

#include "app/Exceptions.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

namespace {

Picture Read(QImageReader &reader)
{
    AllowLargePictures();
    reader.setAutoTransform(false);
    reader.setDecideFormatFromContent(true);
    Picture picture = reader.read();
    if (picture.isNull() || picture.width() > kMaxPictureSide || picture.height() > kMaxPictureSide)
        return {};
    return picture;
}

} // namespace

void AllowLargePictures()
{
    // A 32767 x 32767 picture at 4 bytes a pixel, in megabytes.
    constexpr int kLimitMb = 4096;
    if (QImageReader::allocationLimit() < kLimitMb)
        QImageReader::setAllocationLimit(kLimitMb);
}

Picture LoadPicture(const QString &path)
{
    // Opening a FIFO or a device would block or read without end: only regular files are pictures.
    if (!QFileInfo(path).isFile())
        return {};
    QImageReader reader(path);
    return Read(reader);
}

Picture DecodePicture(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    return Read(reader);
}
