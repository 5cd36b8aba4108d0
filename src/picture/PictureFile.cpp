#include "PictureFile.h"

#include "JpegDecode.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace {

// A JPEG file is read whole, so that the decoder reads it in place; a file beyond any camera's is left
// to Qt's reader, which reads as it goes instead of holding the whole file.
constexpr qint64 kLargestJpegReadWhole = qint64(1) << 30;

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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    char start[3];
    if (file.size() <= kLargestJpegReadWhole && file.peek(start, 3) == 3 && IsJpeg(QByteArrayView(start, 3))) {
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return {};
        return DecodePicture(bytes);
    }
    QImageReader reader(&file);
    return Read(reader);
}

Picture DecodePicture(const QByteArray &bytes)
{
    if (const std::optional<Picture> jpeg = DecodeJpeg(bytes))
        return *jpeg;
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    return Read(reader);
}

std::pair<Picture, Picture> LoadPicturePair(const QString &left, const QString &right)
{
    return MakeBothAtOnce([&left] { return LoadPicture(left); }, [&right] { return LoadPicture(right); });
}

std::pair<Picture, Picture> MakeBothAtOnce(const std::function<Picture()> &left, const std::function<Picture()> &right)
{
    // Qt's decoder size limit is raised here, once, so that two decoders on two threads only read it.
    AllowLargePictures();
    struct Made
    {
        Picture picture;
        std::exception_ptr error;
    };
    QFuture<Made> madeRight = QtConcurrent::run([&right] {
        Made made;
        try {
            made.picture = right();
        } catch (...) {
            made.error = std::current_exception();
        }
        return made;
    });
    Picture madeLeft;
    try {
        madeLeft = left();
    } catch (...) {
        madeRight.waitForFinished();
        throw;
    }
    const Made rightResult = madeRight.result();
    if (rightResult.error)
        std::rethrow_exception(rightResult.error);
    return {madeLeft, rightResult.picture};
}
