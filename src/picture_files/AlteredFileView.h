#pragma once

#include <QByteArray>
#include <QIODevice>

/// @brief A read-only view of a file from its position on, or of its first bytes from there, whose bytes
///        a subclass alters as they are read: what Qt's GIF reader reads where it would misread the file
///        as it stands.
/// @note Reads the file a piece of kPieceBytes at a time into a buffer of its own, whatever its reader
///       asks for: a reader that takes a few kilobytes at a time (Qt's GIF reader takes 4 KB) costs one
///       read of the file a piece, not one a request. Each piece is altered once, as it is read.
class AlteredFileView : public QIODevice
{
public:
    static constexpr qint64 kPieceBytes = qint64(64) << 10;

    qint64 size() const override;

protected:
    /// A view of `file` from its position on, of at most `length` bytes, opened for reading. `file` must
    /// outlive the view.
    AlteredFileView(QIODevice &file, qint64 length);

    /// Alters the `count` (> 0) bytes at `data`, read from `at` in the view.
    virtual void Alter(char *data, qint64 at, qint64 count) = 0;

    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    /// Reads and alters the piece that begins `at` in the view; false where the file cannot be read.
    bool ReadPiece(qint64 at);

    QIODevice &myFile;
    qint64 myOrigin;
    qint64 myLength;
    QByteArray myPiece;     ///< the piece, altered
    qint64 myPieceAt = 0;   ///< where the piece begins in the view
    qint64 myPieceSize = 0; ///< its bytes; 0 for none yet
};
