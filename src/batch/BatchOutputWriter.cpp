#include "BatchOutputWriter.h"

#include "BatchHost.h"

#include "picture/PictureFileIO.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

QString BatchFileKey(const QString &folder, const QString &name)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return (canonical.isEmpty() ? QDir::cleanPath(folder) : canonical) + u'/' + name;
}

BatchOutputWriter::BatchOutputWriter(const QString &destination, BatchNaming naming)
    : myDestination(destination), myNaming(naming)
{}

void BatchOutputWriter::AddSources(const QString &folder, const QList<BatchFolderItem> &items)
{
    for (const BatchFolderItem &item : items)
        mySources.insert(BatchFileKey(folder, item.name));
}

bool BatchOutputWriter::Write(const Picture &image, const QString &sourceName, BatchHost &host)
{
    const QString name = myNames.Take(BatchOutputName(myNaming, myCounter, sourceName));
    const QString path = QDir(myDestination).filePath(name);
    if (mySources.contains(BatchFileKey(myDestination, name))) {
        host.Message(QStringLiteral("The run stopped: \"%1\" is one of its source files and is not written over.")
                         .arg(QDir::toNativeSeparators(path)),
                     2);
        return false;
    }
    const char *const format = myNaming.jpeg ? "JPEG" : "PNG";
    const bool written = AwaitOnPool(host, [image, path, format] {
        try {
            WritePictureFile(image, path, format);
            return true;
        } catch (const std::exception &) {
            return false;
        }
    });
    if (!written) {
        host.Message(
            QStringLiteral("The run stopped: \"%1\" could not be written.").arg(QDir::toNativeSeparators(path)), 2);
        return false;
    }
    myWritten << path;
    ++myCounter;
    return true;
}
