#include "DualConverter.h"

#include "PlacedPicture.h"

#include "picture/ConvertPictureTo2x.h"
#include "picture/ConvertPictureToBW.h"
#include "picture/StereoCombiner.h"

namespace {

/// The right view moved by the offsets in its own frame; at offset 0 the view itself.
Picture Shifted(const Picture &view, int x, int y)
{
    return x == 0 && y == 0 ? view : PlacedPicture(view, view.width(), view.height(), x, y);
}

} // namespace

Picture DualConverter::Prepare(PreparedView &cache, const Picture &source, bool doubling,
                               const DualConvertOptions &options)
{
    const bool doubleWidth = doubling && options.doubleWidth;
    const bool doubleHeight = doubling && options.doubleHeight;
    if (!cache.picture.isNull() && cache.sourceKey == source.cacheKey() && cache.doubleWidth == doubleWidth &&
        cache.doubleHeight == doubleHeight && cache.blackAndWhite == options.blackAndWhite &&
        cache.channel == options.channel)
        return cache.picture;

    // What was kept belongs to other views or options: it goes before the new one is made.
    cache = PreparedView();
    Picture prepared =
        doubleWidth || doubleHeight ? Module1::ConvertPictureTo2x(source, doubleWidth, doubleHeight, true) : source;
    if (options.blackAndWhite)
        prepared = Module1::ConvertPictureToBW(prepared, options.channel);
    cache.sourceKey = source.cacheKey();
    cache.doubleWidth = doubleWidth;
    cache.doubleHeight = doubleHeight;
    cache.blackAndWhite = options.blackAndWhite;
    cache.channel = options.channel;
    cache.picture = prepared;
    return prepared;
}

WorkingPictures DualConverter::MakeWorkingPictures(const Picture &left, const Picture &right,
                                                   const DualConvertOptions &options)
{
    RequirePicture(left, "The left picture");
    RequirePicture(right, "The right picture");
    const bool doubling = options.doubleWidth || options.doubleHeight;
    WorkingPictures working;
    working.left = Prepare(myLeft, left, doubling, options);
    if (doubling) {
        myRight = PreparedView();
        // The shift comes before the doubling, so along a doubled axis it is doubled with the picture.
        working.right = Module1::ConvertPictureTo2x(Shifted(right, options.xAlignment, options.yAlignment),
                                                    options.doubleWidth, options.doubleHeight, true);
        if (options.blackAndWhite)
            working.right = Module1::ConvertPictureToBW(working.right, options.channel);
        return working;
    }
    // Grey before the shift gives the same picture as grey after it, since white stays white in every grey
    // mode, and lets the grey view serve every offset.
    working.right = Shifted(Prepare(myRight, right, false, options), options.xAlignment, options.yAlignment);
    return working;
}

Picture DualConverter::Convert(const Picture &left, const Picture &right, const DualConvertOptions &options)
{
    if (options.doubleWidth || options.doubleHeight) {
        const WorkingPictures working = MakeWorkingPictures(left, right, options);
        return Module1::GlassesConvertMBS(working.left, working.right, options.glasses);
    }
    // Without doubling the combiner reads the right view at its offset: a slider step makes one picture,
    // the result, instead of a moved copy of the right view first.
    RequirePicture(left, "The left picture");
    RequirePicture(right, "The right picture");
    const Picture preparedLeft = Prepare(myLeft, left, false, options);
    const Picture preparedRight = Prepare(myRight, right, false, options);
    return Module1::GlassesConvertMBS(preparedLeft, preparedRight, options.glasses,
                                      QPoint(options.xAlignment, options.yAlignment));
}
