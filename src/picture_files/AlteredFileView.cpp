/*
 * Serves reads out of one altered piece of the underlying file, replacing that piece whenever a
 * read leaves it. Positions in the view count from myOrigin, where the file stood at construction.
 * Since the piece is kept with its changes, going back within it neither reads nor alters again.
 */
#include "AlteredFileView.h"

#include <algorithm>
#include <cstring>

AlteredFileView::AlteredFileView(QIODevice &file, qint64 length) : myFile(file), myOrigin(file.pos()), myLength(length)
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 AlteredFileView::size() const
{
    return std::clamp<qint64>(myFile.size() - myOrigin, 0, myLength);
}

qint64 AlteredFileView::readData(char *data, qint64 maxSize)
{
    qint64 done = 0;
    while (done < maxSize) {
        // pos() stands still until readData returns, so the bytes copied so far are added.
        const qint64 at = pos() + done;
        if (at < myPieceAt || at >= myPieceAt + myPieceSize) {
            if (!ReadPiece(at))
                return done > 0 ? done : -1;
            if (myPieceSize == 0)
                break;
        }
        const qint64 taken = std::min(maxSize - done, myPieceAt + myPieceSize - at);
        std::memcpy(data + done, myPiece.constData() + (at - myPieceAt), std::size_t(taken));
        done += taken;
    }
    return done;
}

bool AlteredFileView::ReadPiece(qint64 at)
{
    myPieceAt = at;
    // Emptied first: after a failed read no position lies in the piece, and the next request tries
    // the file again.
    myPieceSize = 0;
    if (at >= myLength)
        return true;
    if (myPiece.isEmpty())
        myPiece.resize(kPieceBytes);
    // A seek costs a system call and empties the file's buffer: none where the file stands there already.
    if (myFile.pos() != myOrigin + at && !myFile.seek(myOrigin + at))
        return false;
    const qint64 read = myFile.read(myPiece.data(), std::min(kPieceBytes, myLength - at));
    if (read < 0)
        return false;
    if (read > 0)
        Alter(myPiece.data(), at, read);
    myPieceSize = read;
    return true;
}

qint64 AlteredFileView::writeData(const char *, qint64)
{
    return -1;
}
