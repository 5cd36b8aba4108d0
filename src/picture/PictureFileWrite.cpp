#include "PictureFile.h"

#include "app/Exceptions.h"

#include <QImageWriter>
#include <QSaveFile>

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
