#pragma once

#include "ChannelPicture.h"
#include "Picture.h"

#include <QByteArray>

/// @brief Our picture kit: channel pictures and their recombination, the bitmap copy and the blur. The
///        RGB buffer is PictureMBS, the grey and sepia filter PictureSepiaMBS, the PNG encoder
///        PictureToPNGStringMBS (with the picture files).
/// @note Calls that may "give nothing" do so as a nil picture, an empty byte array or false; the
///       callers' fallback paths rest on that, and SetFailingKitCalls lets tests force it.

/// The red (green, blue) channel of `picture` as a grey picture of the same size.
/// @throws NilObjectException for a nil picture.
ChannelPicture RedChannelMBS(const MovedPicture &picture);
ChannelPicture GreenChannelMBS(const MovedPicture &picture);
ChannelPicture BlueChannelMBS(const MovedPicture &picture);

/// One colour picture whose red, green and blue are the grey levels of the three channel pictures at the
/// same place (note the argument order: red, blue, green). Nil when the three differ in size.
Picture CombinePicturesMBS(const ChannelPicture &red, const ChannelPicture &blue, const ChannelPicture &green);

/// A plain bitmap copy of `picture` with QRgb rows, the grey and sepia filter's input.
/// @throws NilObjectException for a nil picture.
Picture BitmapMBS(const Picture &picture);

/// A blurred copy of `picture`, the same size: three box passes of the radius (rounded to whole
/// pixels) across and down, close to a Gaussian whose standard deviation is the radius; edge pixels
/// repeat outwards. Each pass keeps a running sum, so the cost per pixel does not grow with the radius.
/// A radius below 0.5 gives an unblurred copy. Nil for a nil picture, a radius that is negative or not
/// a number, or a picture too large for the work planes.
Picture BlurMBS(const Picture &picture, double radius);

/// Kit calls that tests can make fail, as flags.
enum KitCall : unsigned
{
    kKitCombinePictures = 1u << 0, ///< CombinePicturesMBS gives nil
    kKitCopyPicture = 1u << 1,     ///< PictureMBS::CopyPicture gives nil
    kKitTarget = 1u << 2,          ///< PictureMBS::Target gives nil
    kKitSepiaRun = 1u << 3,        ///< PictureSepiaMBS::Run gives false
    kKitBlur = 1u << 4,            ///< BlurMBS gives nil
    kKitPngEncoding = 1u << 5,     ///< PictureToPNGStringMBS gives no bytes
};

/// Test switch: from now on the calls named in `calls` (KitCall flags, 0 for none) give nothing.
void SetFailingKitCalls(unsigned calls);

/// True while the test switch makes `call` give nothing.
bool KitCallFails(KitCall call);
