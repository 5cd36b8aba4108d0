#pragma once

#include "GifBlocks.h"

#include <QRect>
#include <QSize>

/// @brief Which rows of a GIF file's first picture are decoded, and where they are shown.
///
/// Only the part of the frame on the screen is shown. The rows below the screen are not decoded, nor
/// those the data holds after the last row shown: in an interlaced picture the rows of the first passes
/// come before the rows between them, so a frame that reaches below the screen may still decode rows
/// it does not show.
struct GifRowPlan
{
    QSize canvas;        ///< the picture: the logical screen, a side of 0 taken as the frame's far edge
    QRect shown;         ///< the part of the frame on the canvas; empty where none is
    int rowsDecoded = 0; ///< the frame's rows decoded, in the order the data holds them
    qint64 pixelsDecoded = 0;
};

/// The plan for `first`.
GifRowPlan GifRowPlanOf(const GifFirstPicture &first);

/// The row of a frame of `height` rows that the data holds as its row `dataRow`: the same, or, for an
/// interlaced picture, the row it stands for in the four passes (every 8th row from 0, every 8th from
/// 4, every 4th from 2, every 2nd from 1).
int GifFrameRow(int dataRow, int height, bool interlaced);
