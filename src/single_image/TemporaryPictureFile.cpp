#include "TemporaryPictureFile.h"

#include "app/Exceptions.h"
#include "picture_files/PngEncode.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

TemporaryPictureFile::~TemporaryPictureFile()
{
    reset();
}

TemporaryPictureFile::TemporaryPictureFile(TemporaryPictureFile &&other) noexcept : myPath(std::move(other.myPath))
{
    other.myPath.clear();
}

TemporaryPictureFile &TemporaryPictureFile::operator=(TemporaryPictureFile &&other) noexcept
{
    if (this != &other) {
        reset();
        myPath = std::move(other.myPath);
        other.myPath.clear();
    }
    return *this;
}

TemporaryPictureFile TemporaryPictureFile::Write(const Picture &picture)
{
    RequirePicture(picture, "the picture to keep in a temporary file");
    // Qt gives an empty temporary path when the folder named by TMPDIR does not exist; a relative name
    // would then land in the working folder.
    const QString folder = QDir::tempPath();
    if (folder.isEmpty() || !QDir(folder).exists())
        throw RuntimeException(QStringLiteral("There is no temporary folder."));
    // The unique name is reserved by creating the file; the picture then replaces it in one step.
    QTemporaryFile reserved(QDir(folder).filePath(QStringLiteral("quendrel-XXXXXX.png")));
    reserved.setAutoRemove(false);
    if (!reserved.open())
        throw RuntimeException(QStringLiteral("Cannot make a temporary file: ") + reserved.errorString());
    TemporaryPictureFile file(reserved.fileName());
    reserved.close();
    // Our own file, read back only by us: the fastest compression is worth more than a smaller file. On
    // failure `file` deletes the reserved name on its way out.
    QFile out(file.path());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw RuntimeException(QStringLiteral("Cannot write a temporary file: ") + out.errorString());
    const QByteArray bytes = EncodePng(picture, PngCompression::Fast);
    if (bytes.isEmpty())
        throw RuntimeException(QStringLiteral("Cannot write a temporary file: out of memory"));
    const bool written = out.write(bytes) == bytes.size() && out.flush();
    out.close();
    if (!written || out.error() != QFileDevice::NoError)
        throw RuntimeException(QStringLiteral("Cannot write a temporary file: ") + out.errorString());
    return file;
}

void TemporaryPictureFile::reset()
{
    if (myPath.isEmpty())
        return;
    QFile::remove(myPath);
    myPath.clear();
}
