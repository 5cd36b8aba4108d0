#include "TemporaryPictureFile.h"

#include "app/Exceptions.h"
#include "picture/PictureFile.h"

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
    // On failure `file` deletes the reserved name on its way out.
    WritePictureFile(picture, file.path(), "PNG");
    return file;
}

void TemporaryPictureFile::reset()
{
    if (myPath.isEmpty())
        return;
    QFile::remove(myPath);
    myPath.clear();
}
