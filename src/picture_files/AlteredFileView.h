#pragma once

#include <QByteArray>
#include <QIODevice>

/// @brief A read-only view of a file from its position on, whose bytes a subclass alters as they are
///        read: what Qt's readers read where they would misread the file as it stands.
/// @note Reads the file a piece of kPieceBytes at a time into a buffer of its own, whatever its reader
///       asks for: a reader that takes a few bytes at a time (libpng reads each chunk's head and
///       checksum apart) costs one read of the file a piece, not one a few bytes. Each piece is altered
///       once, as it is read.
class AlteredFileView : public QIODevice
{
public:
    static constexpr qint64 kPieceBytes = qint64(64) << 10;

    qint64 size() const override;

protected:
    /// A view of `file` from its position on, opened for reading, whose subclass looks `lookahead` bytes
    /// past each piece it alters. `file` must outlive the view.
    AlteredFileView(QIODevice &file, qint64 lookahead);

    /// Alters the first `count` (> 0) of the `held` bytes at `data`, read from `at` in the view. The rest
    /// are the file's bytes that follow, as many as the lookahead, fewer only where the file ends: there
    /// to look at, and altered with the piece they belong to.
    virtual void Alter(char *data, qint64 at, qint64 count, qint64 held) = 0;

    QIODevice &File() const { return myFile; }
    /// Where the view begins in the file.
    qint64 Origin() const { return myOrigin; }

    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    /// Reads and alters the piece that begins `at` in the view; false where the file cannot be read.
    bool ReadPiece(qint64 at);

    QIODevice &myFile;
    qint64 myOrigin;
    qint64 myLookahead;
    QByteArray myPiece;     ///< the piece, altered, and the lookahead after it as the file holds it
    qint64 myPieceAt = 0;   ///< where the piece begins in the view
    qint64 myPieceSize = 0; ///< its bytes, without the lookahead; 0 for none yet
};
