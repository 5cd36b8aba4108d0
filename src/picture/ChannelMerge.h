#pragma once

#include "Picture.h"

/// @brief One colour channel of a picture: the byte at `shift` (16 red, 8 green, 0 blue) of every pixel.
/// @note Where a merge reads outside the picture, the channel
///       reads 255, so a smaller view counts as white where it does not reach.
struct ChannelSource
{
    Picture picture;
    int shift = 0;
};

constexpr int kRedShift = 16;
constexpr int kGreenShift = 8;
constexpr int kBlueShift = 0;

/// A new opaque picture of width x height whose red, green and blue come from the three channels at the
/// same place. This is the one loop behind every channel recombination and the colour pairs of the
/// stereo combiner: each output pixel reads each source once, so it runs at the speed of a copy.
Picture MergeChannels(const ChannelSource &red, const ChannelSource &green, const ChannelSource &blue, int width,
                      int height);
