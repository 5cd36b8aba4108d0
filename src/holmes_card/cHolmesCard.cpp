/*
 * Starts a layout with the same sizes, colours and options as a default LayoutEditorState;
 * Resolution keeps its declared 0.
 */
#include "cHolmesCard.h"

cHolmesCard::cHolmesCard()
    : CardWidth(432), CardHeight(288), PictureWidth(198), PictureHeight(230), DividerWidth(10),
      BackgroundColor(qRgb(0xAF, 0xAF, 0x80)), DividerColor(qRgb(0xAF, 0xAF, 0x80)), RoundedCorners(false),
      ColorChange(false), CardBorder(false), PictureBorder(false), ColorChangeType(0)
{}
