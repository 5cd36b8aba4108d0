#include "AlphaConversions.h"

#include "PixelRows.h"

#include <QPainter>

namespace Module1 {

namespace {

constexpr QRgb kOpaqueWhite = 0xFFFFFFFFu;

} // namespace

Picture ConvertPictureTo32Bit(const Picture &picture)
{
    if (picture.isNull())
        return {};
    // Without transparency, drawing onto white changes no pixel: a format conversion gives the same
    // picture without the fill and the draw (and shares the pixels of one that is already 32-bit).
    if (!picture.hasAlphaChannel())
        return picture.convertToFormat(QImage::Format_RGB32);
    Picture result = NewPicture(picture.width(), picture.height());
    QPainter painter(&result);
    painter.drawImage(0, 0, picture);
    return result;
}

Picture Transparent(const Picture &picture)
{
    RequirePicture(picture, "Picture");
    // A plain conversion keeps every value exactly; drawing would round partly transparent pixels.
    const Picture work = picture.convertToFormat(QImage::Format_ARGB32);
    Picture result = NewAlphaPicture(picture.width(), picture.height());
    const int width = work.width();
    uchar *bits = result.bits();
    const qsizetype stride = result.bytesPerLine();
    ForEachBand(work.height(), width, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const QRgb *in = ConstRow(work, y);
            QRgb *out = Row(bits, stride, y);
            for (int x = 0; x < width; ++x)
                if (in[x] != kOpaqueWhite)
                    out[x] = in[x];
        }
    });
    return result;
}

} // namespace Module1
