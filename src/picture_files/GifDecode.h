#pragma once

#include "picture/Picture.h"

#include <QImage>
#include <QSize>

#include <optional>

class QIODevice;

/// @brief What a GIF file declares of its first picture: its size (the logical screen's), the format
///        its decode gives, and the buffers the decoder holds besides the picture.
struct GifDeclaration
{
    QSize size;
    QImage::Format format = QImage::Format_RGB32;
    qint64 decoderBytes = 0;
};

/// What the GIF file at `device`'s position declares, from its blocks up to its first picture's data
/// (see WalkToGifFirstPicture), which are all the probe reads. nullopt where the decode refuses the
/// file from those alone: no picture, a minimum code size outside 2 to 8, a screen of 16384 x 16384
/// pixels or more, or a frame whose rows decoded off the screen would take more time than the picture
/// is worth. Leaves the device where it was.
std::optional<GifDeclaration> DeclaredGif(QIODevice &device);

/// Decodes the first picture of the GIF file at `file`'s position (see GifLzw), straight into a
/// picture of the logical screen, in the format DeclaredGif gives (see GifColours for its colours),
/// rows decoded up to the last the screen shows (see GifRowPlan), and after them no more read than the
/// decoder's read-ahead of up to 16 KB of sub-blocks. Nil for a file DeclaredGif refuses, whose data
/// breaks off or ends before the last row shown, or whose picture takes more than `mostBytes` (see
/// DecodeBytes).
/// @throws std::bad_alloc where the picture, or a row of the frame, cannot be had.
Picture DecodeGif(QIODevice &file, qint64 mostBytes);
