#pragma once

#include "MpoFrames.h"
#include "PictureFileIO.h"

#include <QFile>

#include <functional>

/// Decodes the JPEG file open as `file` (see DecodeJpeg), as far as the size it has when this starts.
/// The file is read a piece at a time into the decoder's buffer (kJpegReadBufferBytes, the only memory
/// this takes besides the picture), never whole and never mapped: a file that another program shrinks
/// meanwhile only reads short, and does not decode.
///
/// A picture whose header, read in this decode, declares more than `mostBytes` (see DecodeJpeg) does
/// not decode, nor one whose header the probe's walk refuses (JpegDeclaredFrame: more stray or fill
/// bytes between two segments than kMostJpegHeaderStrayBytes, which libjpeg-turbo would pass over).
/// A picture the memory cannot hold throws std::bad_alloc (see DecodeJpeg).
///
/// `sizeKnown`, when given, runs once the file's size is read and before any of its bytes are: where a
/// test changes the file under the decode.
/// @return the picture; DoesNotDecode for content that does not decode (JPEG or not); Unreadable when
///         the system could not read bytes the file still holds.
DecodedPicture DecodeJpegFile(QFile &file, qint64 mostBytes, const std::function<void()> &sizeKnown = {});

/// DecodeJpegFile for the `size` bytes at `offset` of the file open as `handle` (an MPO file's view),
/// read in pieces through the handle alone: several decodes may read one file at once.
DecodedPicture DecodeJpegFileRegion(int handle, qint64 offset, qint64 size, qint64 mostBytes);

/// @brief The first `size` bytes of the file open as `handle`, read a window at a time through the handle
///        alone: a search through them, or a walk over a picture's header, holds the window, never the
///        file.
class HandleBytes final : public MpoBytes
{
public:
    HandleBytes(int handle, qint64 size) : myHandle(handle), mySize(size) {}

    qint64 Size() const override { return mySize; }
    QByteArrayView At(qint64 offset, qint64 size) override;

    /// Whether a read failed where the file held the bytes.
    bool Failed() const { return myFailed; }
    int Handle() const { return myHandle; }

private:
    int myHandle;
    qint64 mySize;
    QByteArray myWindow;
    qint64 myWindowAt = 0;
    bool myFailed = false;
};
