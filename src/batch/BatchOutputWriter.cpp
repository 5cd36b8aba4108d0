/*
 * Writes a run's pictures one by one into the destination folder and stops the run at the first
 * refusal or failure. AddSources collects the keys of the source items, and Write looks up each
 * output's key among them before the pool encodes the file. Sources therefore have to be added
 * before the first Write, or an output could replace one of them.
 */
#include "BatchOutputWriter.h"

#include "BatchHost.h"
#include "PoolWork.h"

#include "app/Exceptions.h"
#include "picture_files/PictureFileIO.h"

#include <QDir>
#include <QFileInfo>

#include <exception>
#include <optional>

QString BatchFileKey(const QString &folder, const QString &name)
{
    // The canonical path resolves links and relative parts, so two spellings of one folder give
    // one key; it is empty for a folder that does not exist.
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
    // Why the write failed: the system's words when the system refused the file (no space, no permission,
    // a folder gone), empty for any other failure; none when the file was written.
    const std::optional<QString> failure = AwaitOnPool(host, [image, path, format]() -> std::optional<QString> {
        // The failure leaves the pool as a value, so the message is shown by the thread that
        // called Write.
        try {
            WritePictureFile(image, path, format);
            return std::nullopt;
        } catch (const FileWriteException &error) {
            return error.reason();
        } catch (const std::exception &) {
            return QString();
        }
    });
    // This tests whether there is a failure at all; an empty reason is still one and only changes
    // the wording.
    if (failure) {
        const QString file = QDir::toNativeSeparators(path);
        host.Message(failure->isEmpty()
                         ? QStringLiteral("The run stopped: \"%1\" could not be written.").arg(file)
                         : QStringLiteral("The run stopped: \"%1\" could not be written: %2.").arg(file, *failure),
                     2);
        return false;
    }
    // The list and the counter move together, so myCounter is always one more than the number of
    // files written.
    myWritten << path;
    ++myCounter;
    return true;
}
