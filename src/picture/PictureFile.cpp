#include "PictureFile.h"

#include "app/Exceptions.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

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

void WritePictureFile(const Picture &picture, const QString &path, const char *format, int quality)
{
    RequirePicture(picture, "The picture to write");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw RuntimeException(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    QImageWriter writer(&file, format);
    const bool isJpeg = qstricmp(format, "JPEG") == 0 || qstricmp(format, "JPG") == 0;
    if (isJpeg)
        writer.setQuality(quality < 0 ? -1 : qMin(quality, 100));
    if (!writer.write(picture)) {
        file.cancelWriting();
        throw RuntimeException(QStringLiteral("Cannot write %1: %2").arg(path, writer.errorString()));
    }
    // Qt 6.4's commit() can report success after a failed flush of its buffer; flushing first makes
    // a short write fail here, before the old file is replaced.
    if (!file.flush()) {
        file.cancelWriting();
        throw RuntimeException(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    }
    if (!file.commit())
        throw RuntimeException(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}
