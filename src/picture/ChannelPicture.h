#pragma once

#include "ChannelMerge.h"

/// @brief A grey picture of one channel of a colour picture (moved or not): its grey level at each pixel
///        is that channel's value.
/// @note It stays a view of the source channel until its pixels are asked for, so recombining channels
///       (CombinePicturesMBS) reads each source once instead of making three grey pictures first.
class ChannelPicture
{
public:
    explicit ChannelPicture(ChannelSource channel);

    int width() const { return myChannel.picture.width(); }
    int height() const { return myChannel.picture.height(); }
    const ChannelSource &channel() const { return myChannel; }

    /// The grey picture itself: a new plain 32-bit picture with red = green = blue = the channel value.
    Picture toPicture() const;

private:
    ChannelSource myChannel;
};
