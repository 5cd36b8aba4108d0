#pragma once

#include "picture/Picture.h"

#include <QString>

/// @brief A PNG file of our own in the system's temporary folder, deleted when this object is replaced
///        or destroyed. Only files this class wrote are ever deleted, never a file the user opened.
class TemporaryPictureFile
{
public:
    TemporaryPictureFile() = default;
    ~TemporaryPictureFile();
    TemporaryPictureFile(TemporaryPictureFile &&other) noexcept;
    TemporaryPictureFile &operator=(TemporaryPictureFile &&other) noexcept;
    TemporaryPictureFile(const TemporaryPictureFile &) = delete;
    TemporaryPictureFile &operator=(const TemporaryPictureFile &) = delete;

    /// Writes `picture` as PNG into a new temporary file.
    /// @throws RuntimeException when the file cannot be made or written (nothing is left behind).
    static TemporaryPictureFile Write(const Picture &picture);

    /// The file's path; empty for none.
    const QString &path() const { return myPath; }
    bool isNull() const { return myPath.isEmpty(); }
    /// Deletes the file now; afterwards this object names none.
    void reset();

private:
    explicit TemporaryPictureFile(QString path) : myPath(std::move(path)) {}
    QString myPath;
};
