#pragma once

#include "cHolmesCard.h"

#include "picture/Picture.h"

#include <QPoint>
#include <QSize>

/// @brief The card composer: two pictures of a stereo pair laid out on a Holmes card, with no window in
///        sight. The card maker window gathers its state into CardSources and calls ComposeCard.

/// Where the parts of a card lie, in card pixels; any of them may lie partly or wholly off the card.
struct CardPlacement
{
    qint64 leftX = 0;    ///< left box
    qint64 rightX = 0;   ///< right box
    qint64 dividerX = 0; ///< divider strip, DividerWidth wide
    qint64 top = 0;      ///< boxes and divider
};

/// With half = CardWidth / 2 (truncated): the left box at Int(half - PictureWidth - DividerWidth / 2),
/// the right box at Int(DividerWidth / 2 + half), the divider at Int(half - DividerWidth / 2), all at
/// Int((CardHeight - PictureHeight) / 2); divisions on real numbers, Int truncating toward zero. The
/// layout editor's preview places the empty card's parts the same way.
CardPlacement PlaceCard(const cHolmesCard &card);

/// Refuses a layout no card can be drawn from: a card or box side outside 1..32767, or a negative
/// divider.
/// @throws OutOfBoundsException naming the side.
void RequireDrawableLayout(const cHolmesCard &card);

/// The cover sizing of the offset option: the left picture's size reduced by steps of 2 % (each side
/// truncated at every step) while it is at least as wide as the box and higher than it, then each side
/// that fell short raised to the box. A side of 1 stops the reduction.
struct CoverSizing
{
    QSize size;
    int steps = 0;
};
CoverSizing CoverSize(QSize left, QSize box);

/// The part of an overhang cut away at the left or top for an offset in percent: Int(overhang x
/// (percent / 100)), the percent divided first, so that 29 % of 100 is 28.
int OffsetShare(qint64 overhang, qint64 percent);

/// The card outline's thickness: 1 pixel, 2 from 300 dpi, 3 from 600 dpi.
int CardBorderWidth(qint64 resolution);

/// Turns every pixel of `picture` into the opaque grey of its HSV value, the largest of its red, green
/// and blue (not a luminance mix), in place, and gives the same picture back.
Picture &Convert2Greyscale(Picture &picture);

/// What a card is composed from besides its layout.
struct CardSources
{
    Picture left;
    Picture right;
    /// The offset option: both pictures cover the box at the left picture's cover size, cut at
    /// (xOffset, yOffset) percent of the overhang. Off: each is stretched into its box.
    bool cover = false;
    int xOffset = 0;
    int yOffset = 0;
    /// The alignment option: the right picture is moved by `alignment` inside its own frame (what
    /// leaves the frame is lost, what it uncovers is white) before it is scaled.
    bool align = false;
    QPoint alignment;
};

/// The card: CardWidth x CardHeight in the background colour; the left picture in the left box and the
/// right picture in the right box, recoloured, rounded or framed by the layout's options; the divider
/// drawn last; the card outline on top. Each picture is scaled straight into its box.
/// @throws NilObjectException for a missing picture; OutOfBoundsException for a layout
///         RequireDrawableLayout refuses. Nothing is drawn then.
Picture ComposeCard(const cHolmesCard &card, const CardSources &sources);
