#pragma once

#include "ChannelMerge.h"

#include <array>

/// @brief An RGB picture buffer of three planes (red, green, blue) with views on single channels.
/// @note Each plane is a channel of some picture, so drawing a whole picture into a channel view only
///       records where that channel now comes from; CopyPicture and Target merge the planes in one pass.
///       A plane reads white where its picture does not reach.
class PictureMBS
{
public:
    /// @brief A view on one channel of the buffer; drawing into it changes only that channel.
    class Channel
    {
    public:
        /// The green (blue) values of `source`, from the view's top-left corner, become this channel.
        /// Where `source` does not reach (or, moved, no longer covers), the channel reads white.
        /// @throws NilObjectException for a nil source.
        void DrawPictureGreenToGrayChannel(const MovedPicture &source);
        void DrawPictureBlueToGrayChannel(const MovedPicture &source);

    private:
        friend class PictureMBS;
        Channel(PictureMBS &buffer, int plane) : myBuffer(buffer), myPlane(plane) {}
        PictureMBS &myBuffer;
        int myPlane;
    };

    /// A buffer of the picture's size holding a copy of its colour (its alpha is not kept); a moved
    /// picture is white where it no longer covers.
    /// @throws NilObjectException for a nil picture.
    explicit PictureMBS(const MovedPicture &picture);
    /// An empty (white) buffer of that size.
    /// @throws OutOfBoundsException for a side outside the picture limits.
    PictureMBS(int width, int height);

    int width() const { return myWidth; }
    int height() const { return myHeight; }

    Channel GreenChannel() { return Channel(*this, 1); }
    Channel BlueChannel() { return Channel(*this, 2); }

    /// Draws the colour pixels of `picture` into the buffer from its top-left corner (clipped to the buffer).
    /// @throws NilObjectException for a nil picture.
    void DrawMaskedPictureRGB(const Picture &picture);

    /// A new picture holding the buffer's pixels, or nil when the kit gives none.
    Picture CopyPicture() const;
    /// The buffer's own picture, or nil when the kit gives none.
    Picture Target();

private:
    Picture Merged() const;

    int myWidth;
    int myHeight;
    std::array<ChannelSource, 3> myPlanes; // red, green, blue
};
