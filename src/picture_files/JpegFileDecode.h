#pragma once

#include "PictureFileIO.h"

#include <QFile>

#include <functional>

/// Decodes the JPEG file open as `file` (see DecodeJpeg), as far as the size it has when this starts.
/// The file is read a piece at a time into the decoder's buffer (kJpegReadBufferBytes, the only memory
/// this takes besides the picture), never whole and never mapped: a file that another program shrinks
/// meanwhile only reads short, and does not decode.
///
/// A picture whose header, read in this decode, declares more than `mostBytes` (see DecodeJpeg) does
/// not decode.
///
/// `sizeKnown`, when given, runs once the file's size is read and before any of its bytes are: where a
/// test changes the file under the decode.
/// @return the picture; DoesNotDecode for content that does not decode (JPEG or not); Unreadable when
///         the system could not read bytes the file still holds.
DecodedPicture DecodeJpegFile(QFile &file, qint64 mostBytes, const std::function<void()> &sizeKnown = {});

/// DecodeJpegFile for the `size` bytes at `offset` of the file open as `handle` (an MPO file's view),
/// read in pieces through the handle alone: several decodes may read one file at once.
DecodedPicture DecodeJpegFileRegion(int handle, qint64 offset, qint64 size, qint64 mostBytes);
