#pragma once

#include <QRgb>
#include <QtGlobal>

/// @brief One Holmes card layout: the card picture's size, the two picture boxes, the divider between
///        them, the resolution, the two colours and the five options.
/// @note A plain value holder: nothing here checks the values. Whatever the layout editor stores stays
///       as it came; the composer refuses a layout it cannot draw (see ComposeCard). Sizes are pixels of
///       the card picture; the integers are 64-bit because the layout editor takes any typed number.
class cHolmesCard
{
public:
    /// The card of the "4 x 6 Inch (72 dpi)" preset, except the resolution, which stays 0.
    cHolmesCard();

    qint64 CardWidth = 0;
    qint64 CardHeight = 0;
    qint64 PictureWidth = 0;
    qint64 PictureHeight = 0;
    qint64 DividerWidth = 0;
    /// Dots per inch: the card frame's line width, and the print resolution of a custom layout.
    qint64 Resolution = 0;
    QRgb BackgroundColor = 0;
    QRgb DividerColor = 0;
    /// Each box cut to the rounded shape of the shipped corner mask.
    bool RoundedCorners = false;
    /// Both boxes recoloured by ColorChangeType.
    bool ColorChange = false;
    /// A black outline around the whole card.
    bool CardBorder = false;
    /// A black one-pixel frame around each box (never with rounded corners).
    bool PictureBorder = false;
    /// 0 black and white, 1 sepia, anything else no recolouring.
    qint64 ColorChangeType = 0;
};
