/*
 * Passes one channel to the merge three times, so red, green and blue come out equal.
 */
#include "ChannelPicture.h"

#include <utility>

ChannelPicture::ChannelPicture(ChannelSource channel) : myChannel(std::move(channel)) {}

Picture ChannelPicture::toPicture() const
{
    return MergeChannels(myChannel, myChannel, myChannel, width(), height());
}
