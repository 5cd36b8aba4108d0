#pragma once

#include "GifInterlace.h"
#include "picture/Picture.h"

/// Gives the screen around the first picture of a GIF file, in `picture` as Qt's reader read it, a
/// colour the file decides where the reader left one that memory decided.
///
/// Qt's reader fills the screen around a first picture smaller than the screen with the colour of the
/// transparent index, or else of the screen's background index, looked up in the picture's colour
/// table, and it does so before it has read that table when the picture has one of its own: those
/// pixels keep whatever the memory of the table held. They become what the reader means for them: where
/// the file has a transparent colour, transparent black, as any use of a transparent pixel sees it;
/// else the background index's colour in the picture's own table, where the table has that index. A
/// picture without a table of its own is read from the screen's, which the reader has read by then, and
/// is left as it is.
/// @note Covers every pixel outside `first`'s frame: a picture whose data gives more pixels than its
///       frame holds shows the screen's colour below it too, where the reader would show the extra.
void FillScreenAroundFirstPicture(Picture &picture, const GifFirstPicture &first);
