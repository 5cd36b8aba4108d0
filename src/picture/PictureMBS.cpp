/*
 * Each plane names a picture, a colour shift and, for moved pictures, an offset. Drawing a channel
 * swaps one plane's source, and pixels are merged only for CopyPicture, Target or a masked picture
 * smaller than the buffer. The buffer's size is fixed at construction, whatever size is drawn
 * later.
 */
#include "PictureMBS.h"

#include "PictureKit.h"
#include "PixelRows.h"

#include <algorithm>

PictureMBS::PictureMBS(const MovedPicture &picture)
{
    RequirePicture(picture.picture, "Picture");
    // Converted once, so all three planes read the same pixels with the same offset.
    const MovedPicture pixels(AsRgb32(picture.picture), picture.offset);
    myWidth = pixels.width();
    myHeight = pixels.height();
    myPlanes = {pixels.Channel(kRedShift), pixels.Channel(kGreenShift), pixels.Channel(kBlueShift)};
}

PictureMBS::PictureMBS(int width, int height) : myWidth(width), myHeight(height)
{
    const Picture white = NewPicture(width, height);
    myPlanes = {{{white, kRedShift}, {white, kGreenShift}, {white, kBlueShift}}};
}

void PictureMBS::Channel::DrawPictureGreenToGrayChannel(const MovedPicture &source)
{
    RequirePicture(source.picture, "Picture");
    myBuffer.myPlanes[myPlane] = {AsRgb32(source.picture), kGreenShift, source.offset};
}

void PictureMBS::Channel::DrawPictureBlueToGrayChannel(const MovedPicture &source)
{
    RequirePicture(source.picture, "Picture");
    myBuffer.myPlanes[myPlane] = {AsRgb32(source.picture), kBlueShift, source.offset};
}

void PictureMBS::DrawMaskedPictureRGB(const Picture &picture)
{
    RequirePicture(picture, "Picture");
    const Picture pixels = AsRgb32(picture);
    // Both sides must reach: 100x50 drawn into an 80x60 buffer fails on height, so 50 rows of 80
    // pixels are copied below and the last 10 rows keep their old colours.
    if (pixels.width() >= myWidth && pixels.height() >= myHeight) {
        myPlanes = {{{pixels, kRedShift}, {pixels, kGreenShift}, {pixels, kBlueShift}}};
        return;
    }
    // A smaller picture covers only the top-left part: flatten the planes and copy its colours over them.
    Picture flat = Merged();
    const int rows = std::min(pixels.height(), myHeight);
    const int columns = std::min(pixels.width(), myWidth);
    for (int y = 0; y < rows; ++y) {
        const QRgb *from = ConstRow(pixels, y);
        QRgb *to = reinterpret_cast<QRgb *>(flat.scanLine(y));
        // An ARGB32 source may be translucent; the OR sets alpha to 255 and leaves the colour as
        // it is.
        for (int x = 0; x < columns; ++x)
            to[x] = from[x] | 0xFF000000u;
    }
    myPlanes = {{{flat, kRedShift}, {flat, kGreenShift}, {flat, kBlueShift}}};
}

Picture PictureMBS::CopyPicture() const
{
    if (KitCallFails(kKitCopyPicture))
        return {};
    return Merged();
}

Picture PictureMBS::Target()
{
    if (KitCallFails(kKitTarget))
        return {};
    const Picture merged = Merged();
    // The planes now read from the picture handed out, dropping their former sources; CopyPicture
    // leaves them as they were.
    myPlanes = {{{merged, kRedShift}, {merged, kGreenShift}, {merged, kBlueShift}}};
    return merged;
}

Picture PictureMBS::Merged() const
{
    return MergeChannels(myPlanes[0], myPlanes[1], myPlanes[2], myWidth, myHeight);
}
