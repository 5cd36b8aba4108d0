#pragma once

#include <QIODevice>
#include <QList>
#include <QRect>
#include <QRgb>
#include <QSize>

#include <optional>

class ChunkedReader;

/// @brief The first picture of a GIF file, and what the blocks before it say of how it is shown: the
///        only picture the program shows of a GIF file.
struct GifFirstPicture
{
    QSize screen; ///< the logical screen, as its descriptor gives it
    QRect frame;  ///< where the image descriptor puts the picture on the logical screen
    bool interlaced = false;
    QList<QRgb> colours;       ///< the picture's own colour table, opaque; empty when it has none
    QList<QRgb> screenColours; ///< the screen's colour table, opaque; empty when it has none
    /// The colours the screen descriptor's flags name, whether or not its table follows.
    int screenColourCount = 0;
    std::optional<int> background; ///< the screen's background colour index, where the screen has a colour table
    /// The colour the last graphic control extension before the picture makes transparent, if any.
    std::optional<int> transparent;
    int minimumCodeSize = 0; ///< the first byte of the picture's data
};

/// The one walk of a GIF file's blocks, from the file's start at `reader`'s position to the first
/// picture's data, past its minimum code size, where it leaves the reader. The blocks are read as the
/// program has always read them: the first data sub-block of a graphic control or application extension
/// is the extension's fields, whatever its size, so that one of size 0 is not yet the extension's
/// terminator; a graphic control extension whose fields are too short to name a transparent colour
/// names none. Finds no picture where the file is no GIF, or ends (cut) or holds something else before
/// its first image descriptor, or ends in the picture's own colour table or before its data.
std::optional<GifFirstPicture> WalkToGifFirstPicture(ChunkedReader &reader);

/// WalkToGifFirstPicture from `device`'s position, through a chunk of bounded size that skips what lies
/// past it, so a file of any size costs little memory, and one of many small blocks a read a chunk.
/// Leaves the device where it was.
std::optional<GifFirstPicture> WalkToGifFirstPicture(QIODevice &device);
