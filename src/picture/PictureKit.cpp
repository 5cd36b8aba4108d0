/*
 * The channel calls reject a nil picture, bring its pixels to QRgb words and pick one colour by
 * its bit shift, keeping the picture's offset. CombinePicturesMBS merges three such channels
 * again. One shared set of flags decides which kit calls give nothing.
 */
#include "PictureKit.h"

#include "PixelRows.h"

#include <atomic>

namespace {

std::atomic<unsigned> failingKitCalls{0};

ChannelPicture ChannelOf(const MovedPicture &picture, int shift)
{
    RequirePicture(picture.picture, "Picture");
    return ChannelPicture({AsRgb32(picture.picture), shift, picture.offset});
}

} // namespace

ChannelPicture RedChannelMBS(const MovedPicture &picture)
{
    return ChannelOf(picture, kRedShift);
}

ChannelPicture GreenChannelMBS(const MovedPicture &picture)
{
    return ChannelOf(picture, kGreenShift);
}

ChannelPicture BlueChannelMBS(const MovedPicture &picture)
{
    return ChannelOf(picture, kBlueShift);
}

Picture CombinePicturesMBS(const ChannelPicture &red, const ChannelPicture &blue, const ChannelPicture &green)
{
    if (KitCallFails(kKitCombinePictures))
        return {};
    const int width = red.width();
    const int height = red.height();
    if (width < 1 || height < 1 || green.width() != width || green.height() != height || blue.width() != width ||
        blue.height() != height)
        return {};
    // MergeChannels takes red, green, blue, but the parameters above run red, blue, green, so the
    // last two change places here.
    return MergeChannels(red.channel(), green.channel(), blue.channel(), width, height);
}

Picture BitmapMBS(const Picture &picture)
{
    RequirePicture(picture, "Picture");
    // The filter only reads its input, so a shared copy serves and saves a pass over the pixels.
    return AsRgb32(picture);
}

void SetFailingKitCalls(unsigned calls)
{
    failingKitCalls = calls;
}

bool KitCallFails(KitCall call)
{
    // With flags 6 set, kKitTarget (4) gives 4 and fails, while kKitBlur (16) gives 0 and runs.
    return (failingKitCalls & call) != 0;
}
