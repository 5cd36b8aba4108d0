#include "ConvertPictureToSepia.h"

#include "PictureKit.h"
#include "PictureSepiaMBS.h"

namespace Module1 {

namespace {

// The tints that turn the grey filter into sepia.
constexpr int kSepiaRed = 56;
constexpr int kSepiaGreen = 32;
constexpr int kSepiaBlue = 1;

} // namespace

Picture ConvertPictureToSepia(const Picture &picture)
{
    PictureSepiaMBS filter;
    filter.SourcePicture = BitmapMBS(picture);
    filter.SepiaRed = kSepiaRed;
    filter.SepiaGreen = kSepiaGreen;
    filter.SepiaBlue = kSepiaBlue;
    if (filter.Run())
        return filter.DestinationPicture;
    return picture;
}

} // namespace Module1
