#include "DualConvert.h"

#include "ShiftedPicture.h"

#include "picture/ConvertPictureTo2x.h"
#include "picture/ConvertPictureToBW.h"
#include "picture/GlassesConvertMBS.h"

WorkingPictures MakeWorkingPictures(const Picture &left, const Picture &right, const DualConvertOptions &options)
{
    RequirePicture(left, "The left picture");
    RequirePicture(right, "The right picture");
    WorkingPictures working;
    if (options.doubleWidth || options.doubleHeight) {
        // The shift comes before the doubling, so along a doubled axis it is doubled with the picture.
        working.left = Module1::ConvertPictureTo2x(left, options.doubleWidth, options.doubleHeight, true);
        working.right = Module1::ConvertPictureTo2x(ShiftedPicture(right, options.xAlignment, options.yAlignment),
                                                    options.doubleWidth, options.doubleHeight, true);
        if (options.blackAndWhite) {
            working.left = Module1::ConvertPictureToBW(working.left, options.channel);
            working.right = Module1::ConvertPictureToBW(working.right, options.channel);
        }
        return working;
    }
    if (!options.blackAndWhite) {
        working.left = left;
        working.right = ShiftedPicture(right, options.xAlignment, options.yAlignment);
        return working;
    }
    // Grey first, then the shift moves the grey picture's own pixels: one new picture per side instead of
    // two. The order makes no difference, as white stays white in every grey mode.
    working.left = Module1::ConvertPictureToBW(left, options.channel);
    working.right =
        ShiftedPicture(Module1::ConvertPictureToBW(right, options.channel), options.xAlignment, options.yAlignment);
    return working;
}

Picture ConvertDualPair(const Picture &left, const Picture &right, const DualConvertOptions &options)
{
    const WorkingPictures working = MakeWorkingPictures(left, right, options);
    return Module1::GlassesConvertMBS(working.left, working.right, options.glasses);
}
