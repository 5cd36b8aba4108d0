/*
 * Loads PNG pictures from the program's own resources and keeps them for reuse. Each accessor
 * passes its static cache and its own name to Cached, which on a miss asks OpenFromApp to register
 * the resources and decode the file. The error picture takes one more step:
 * MakeConvertErrorPicture turns its loaded original into a masked copy, which
 * Module1::ConvertErrorPicture stores in Module1::pConvertError.
 */
#include "ShippedPictures.h"

#include "app/Exceptions.h"
#include "app/Module1.h"

#include <QImageReader>

// The resources live in a static library: they must be registered before the first lookup. Qt's
// registration macro must not stand inside a namespace.
static void RegisterResources()
{
    // A local static is initialised at the first call only, so later calls skip the lambda and
    // cost next to nothing.
    static const bool registered = [] {
        Q_INIT_RESOURCE(pictures);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

Picture Cached(Picture &cache, const char *name)
{
    // A null cache is the only mark of "not loaded yet", so no separate flag has to be kept in
    // step with it.
    if (cache.isNull())
        cache = OpenFromApp(QLatin1String(name));
    return cache;
}

} // namespace

Picture OpenFromApp(const QString &name)
{
    RegisterResources();
    // The name pRedX gives ":/pictures/pRedX.png". A missing or undecodable file makes read()
    // return a null image instead of throwing.
    QImageReader reader(QStringLiteral(":/pictures/%1.png").arg(name));
    return reader.read();
}

// The function's name is also the file's name, through #name, so renaming an accessor means
// renaming its PNG too. Each expansion has a static cache of its own.
#define QUENDREL_SHIPPED_PICTURE(name)                                                                                 \
    Picture name()                                                                                                     \
    {                                                                                                                  \
        static Picture cache;                                                                                          \
        return Cached(cache, #name);                                                                                   \
    }

QUENDREL_SHIPPED_PICTURE(pSingleImage)
QUENDREL_SHIPPED_PICTURE(pDualImage)
QUENDREL_SHIPPED_PICTURE(pSingleDepthmap)
QUENDREL_SHIPPED_PICTURE(pHolmesImage)
QUENDREL_SHIPPED_PICTURE(pSingleSequencial)
QUENDREL_SHIPPED_PICTURE(pDualSequencial)
QUENDREL_SHIPPED_PICTURE(pSequencialDepthmap)
QUENDREL_SHIPPED_PICTURE(MainSplash2)
QUENDREL_SHIPPED_PICTURE(TLXLogo2x1)
QUENDREL_SHIPPED_PICTURE(pConvertErrorOrig)
QUENDREL_SHIPPED_PICTURE(RectPict)
QUENDREL_SHIPPED_PICTURE(LassoPict)
QUENDREL_SHIPPED_PICTURE(LineToolPict)
QUENDREL_SHIPPED_PICTURE(LineToolDownPict)
QUENDREL_SHIPPED_PICTURE(pSizeWarning)
QUENDREL_SHIPPED_PICTURE(pConverting)
QUENDREL_SHIPPED_PICTURE(HolmesCardMask)
QUENDREL_SHIPPED_PICTURE(LowRes24)
QUENDREL_SHIPPED_PICTURE(pRedX)
QUENDREL_SHIPPED_PICTURE(pGreenCheck)

#undef QUENDREL_SHIPPED_PICTURE

std::optional<QCursor> Crosshair1()
{
    // An empty optional tells the caller to leave its widget's cursor alone.
    return std::nullopt;
}

Picture MakeConvertErrorPicture()
{
    const Picture original = pConvertErrorOrig();
    RequirePicture(original, "The conversion-error picture");
    // The loop below needs this format: one QRgb for each pixel, with an alpha byte that is not
    // multiplied into the colours.
    Picture result = original.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            // The picture is its own mask: a grey level g lets 255 - g of the pixel through.
            const QRgb p = row[x];
            // Pure red has a qGray of 87 and so gets alpha 168. The colour stays as it was, while
            // any alpha the source had is replaced.
            row[x] = qRgba(qRed(p), qGreen(p), qBlue(p), 255 - qGray(p));
        }
    }
    return result;
}

namespace Module1 {

const Picture &ConvertErrorPicture()
{
    if (pConvertError.isNull())
        pConvertError = MakeConvertErrorPicture();
    return pConvertError;
}

} // namespace Module1
