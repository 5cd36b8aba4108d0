#pragma once

#include <QIODevice>

/// @brief A read-only view of a file from its position on, whose bytes a subclass alters as they are
///        read: what Qt's readers read where they would misread the file as it stands.
/// @note Each read asks the file for as many bytes as it was asked for, from the same place, and keeps
///       none of them.
class AlteredFileView : public QIODevice
{
public:
    qint64 size() const override;

protected:
    /// A view of `file` from its position on, opened for reading. `file` must outlive the view.
    explicit AlteredFileView(QIODevice &file);

    /// Alters `data`, the `count` bytes read from `at` in the view (`count` > 0).
    virtual void Alter(char *data, qint64 at, qint64 count) = 0;

    QIODevice &File() const { return myFile; }
    /// Where the view begins in the file.
    qint64 Origin() const { return myOrigin; }

    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    QIODevice &myFile;
    qint64 myOrigin;
};
