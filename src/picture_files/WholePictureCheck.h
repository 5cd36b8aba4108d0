#pragma once

class QIODevice;

/// True unless `device` holds a BMP picture whose data ends before its last pixel. Reads from the
/// device's current position and leaves it there.
///
/// Qt's BMP reader fills whatever a cut file lacks with black, white or whatever the memory held, and
/// calls the picture read; this tells such a file before it sees it. The readers of the other formats
/// refuse cut files themselves, so anything else gives true, and so do headers that make no sense: the
/// reader refuses those. The walk follows the file as Qt's reader reads it, where that differs from the
/// format's own rules: every row of an uncompressed picture lies within the file, from where the reader
/// finds the first: the offset the header gives, unless the colour table (or the colour masks) the
/// header declares ends after it. The last row needs its padding too, save at 1 and 8 bits a pixel,
/// whose rows the reader takes straight into the picture. The run-length codes of a compressed picture
/// reach the last pixel, or the end-of-bitmap code, before the file ends. An info header of any size
/// but 40, 64, 108 or 124 bytes is read as the oldest, 12-byte one, as the reader does; one of negative
/// size, which the reader reads from wherever a failed seek leaves it, is never whole.
///
/// Reads a chunk of bounded size at a time and skips what it need not read, so a file of any size
/// costs little memory; a file that declares a huge picture but is small ends its walk early.
/// @note A sequential device (a pipe) gives true: what is read from it cannot be put back.
bool HoldsWholePicture(QIODevice &device);
