/*
 * Runs the grey filter on the whole picture or on one channel, and falls back to an unfiltered
 * picture when the filter reports failure.
 */
#include "ConvertPictureToBW.h"

#include "AlphaConversions.h"
#include "PictureKit.h"
#include "PictureSepiaMBS.h"

namespace Module1 {

Picture ConvertPictureToBW(const Picture &picture, int mode)
{
    RequirePicture(picture, "Picture");
    PictureSepiaMBS filter;
    switch (mode) {
    case 0:
        filter.SourcePicture = BitmapMBS(picture);
        if (filter.Run())
            return filter.DestinationPicture;
        // Converted from the argument again, so transparent parts show white here too.
        return ConvertPictureTo32Bit(picture);
    case 1:
    case 2:
    case 3: {
        const ChannelPicture channel = mode == 1   ? RedChannelMBS(picture)
                                       : mode == 2 ? GreenChannelMBS(picture)
                                                   : BlueChannelMBS(picture);
        // The channel is only a view until this call writes its pixels, which also serve as the
        // fallback below.
        filter.SourcePicture = channel.toPicture();
        if (filter.Run())
            return filter.DestinationPicture;
        return filter.SourcePicture;
    }
    default:
        return NewPicture(picture.width(), picture.height());
    }
}

} // namespace Module1
