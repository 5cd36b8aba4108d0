#pragma once

#include "Picture.h"

/// @brief The grey and sepia filter: each pixel becomes its grey level, with each tint added to its
///        channel (clamped to 0..255). With no tint set the result is plain grey.
/// @note Set SourcePicture and the tints, call Run, and read DestinationPicture only when Run gave true.
class PictureSepiaMBS
{
public:
    Picture SourcePicture;
    int SepiaRed = 0;
    int SepiaGreen = 0;
    int SepiaBlue = 0;
    Picture DestinationPicture;

    /// Filters SourcePicture into DestinationPicture; false, with no destination, when it cannot.
    bool Run();
};
