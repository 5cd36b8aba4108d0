#pragma once

class QIODevice;

/// True unless `device` holds a BMP or GIF whose picture data ends before its last pixel.
/// Reads from the device's current position and leaves it there.
///
/// Qt's readers of these two formats fill whatever a cut file lacks with black and call the picture
/// read; this tells such a file before they see it. The other formats' readers refuse cut files
/// themselves, so anything else gives true, and so do headers that make no sense: the format's reader
/// refuses those.
/// - BMP: every row of an uncompressed picture lies within the file (the last one may lack its
///   padding); the run-length codes of a compressed one reach the last pixel, or the end-of-bitmap
///   code, before the file ends.
/// - GIF: every block up to the end of the first picture's data is there; what follows is not needed
///   to show it.
///
/// Reads a chunk of bounded size at a time and skips what it need not read, so a file of any size
/// costs little memory; a file that declares a huge picture but is small ends its walk early.
/// @note A sequential device (a pipe) gives true: what is read from it cannot be put back.
bool HoldsWholePicture(QIODevice &device);
