#pragma once

#include "picture_files/PictureBudget.h"
#include "picture_files/PictureFileIO.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

/// @brief `bytes` written as a file of their own in a temporary folder, removed with the object: for
/// tests of what the program makes of bytes, which it only ever reads from a file.
class FileOfBytes
{
public:
    explicit FileOfBytes(const QByteArray &bytes) : myPath(myFolder.filePath(QStringLiteral("picture")))
    {
        QFile file(myPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) << qPrintable(myPath);
    }

    const QString &path() const { return myPath; }

private:
    QTemporaryDir myFolder;
    QString myPath;
};

/// What ProbePictureFile reads in `bytes` written as a file.
inline PictureProbe ProbedAsFile(const QByteArray &bytes)
{
    return ProbePictureFile(FileOfBytes(bytes).path());
}

/// `bytes` written as a file and opened as the program opens a picture the user chose: probed, then
/// decoded within what the probe found, the memory an open holds for it; the probe's refusal, and the
/// layout it names, where it refuses.
inline DecodedPicture OpenedAsFile(const QByteArray &bytes)
{
    const FileOfBytes file(bytes);
    const PictureProbe probe = ProbePictureFile(file.path());
    if (probe.failure != OpenFailure::None)
        return {{}, probe.failure, probe.unreadLayout};
    return DecodePictureFile(file.path(), probe.bytes);
}

/// OpenedAsFile's picture: nil where the bytes do not open.
inline Picture PictureOfFile(const QByteArray &bytes)
{
    return OpenedAsFile(bytes).picture;
}
