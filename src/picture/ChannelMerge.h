#pragma once

#include "Picture.h"

#include <QPoint>

#include <utility>

/// @brief One colour channel of a picture: the byte at `shift` (16 red, 8 green, 0 blue) of every pixel,
///        read with the picture moved by `offset` inside its own frame.
/// @note The frame keeps the picture's size: pixel (x, y) of the frame is the picture's pixel
///       (x - offset.x(), y - offset.y()) when both lie inside the picture. Where a merge reads outside
///       the frame or where the moved picture no longer reaches, the channel reads 255, so a smaller or
///       moved view counts as white where it does not cover.
struct ChannelSource
{
    Picture picture;
    int shift = 0;
    QPoint offset = {};
};

constexpr int kRedShift = 16;
constexpr int kGreenShift = 8;
constexpr int kBlueShift = 0;

/// @brief A picture moved by `offset` inside its own frame, as ChannelSource reads it: what moves past
///        an edge is lost and what the picture no longer covers is white. The channel operations read it
///        in place, so a moved view (the right view of a stereo pair at its offsets) is never copied.
/// @note Any Picture converts to one that is not moved.
struct MovedPicture
{
    // Implicit on purpose: a picture is a moved picture with no offset.
    MovedPicture(Picture source, QPoint by = {}) : picture(std::move(source)), offset(by) {}

    int width() const { return picture.width(); }
    int height() const { return picture.height(); }
    ChannelSource Channel(int shift) const { return {picture, shift, offset}; }

    Picture picture;
    QPoint offset;
};

/// A new opaque picture of width x height whose red, green and blue come from the three channels at the
/// same place. This is the one loop behind every channel recombination and the colour pairs of the
/// stereo combiner: each output pixel reads each source once, so it runs at the speed of a copy.
Picture MergeChannels(const ChannelSource &red, const ChannelSource &green, const ChannelSource &blue, int width,
                      int height);
