#include "ChannelPicture.h"

#include <utility>

ChannelPicture::ChannelPicture(Picture source, int shift) : myChannel{std::move(source), shift} {}

Picture ChannelPicture::toPicture() const
{
    return MergeChannels(myChannel, myChannel, myChannel, width(), height());
}
