#include "DepthConversion.h"

#include "app/Exceptions.h"
#include "picture/GlassesColourRule.h"
#include "picture/PictureKit.h"
#include "picture/PixelRows.h"

#include <algorithm>
#include <cstring>
#include <future>

namespace DepthConversion {

QRgb CalcDepthColor(int depth, int maximum)
{
    const int grey = std::clamp(int(255.0 / (2.0 * maximum) * (depth + maximum)), 0, 255);
    return qRgb(grey, grey, grey);
}

namespace {

/// Mixes `converted` over `original` by the mask's grey: black takes the converted pixel, white keeps the
/// original, greys blend in proportion.
inline QRgb Blend(QRgb converted, QRgb original, int maskGrey)
{
    if (maskGrey == 0)
        return converted | 0xFF000000u;
    if (maskGrey == 255)
        return original;
    const int keep = maskGrey;
    const int take = 255 - maskGrey;
    const auto mix = [&](int shift) {
        return QRgb((int((converted >> shift) & 0xFF) * take + int((original >> shift) & 0xFF) * keep + 127) / 255)
               << shift;
    };
    return 0xFF000000u | mix(16) | mix(8) | mix(0);
}

} // namespace

Picture Convert(const Picture &picture, const Selections &selections, const Settings &settings)
{
    RequirePicture(picture, "the picture to convert");
    const Picture source = AsRgb32(picture);
    const int width = source.width();
    const int height = source.height();
    const SelectionModel::Box box = SelectionModel::BoundingBox(selections);
    // Blur passes reach three radii; beyond that the mask stays white and nothing changes.
    const qint64 halo = settings.feather > 0 ? 3 * qint64(settings.feather) + 1 : 0;
    const qint64 left = std::max<qint64>(box.minx - halo, 0);
    const qint64 top = std::max<qint64>(box.miny - halo, 0);
    const qint64 right = std::min<qint64>(box.maxx + halo, width - 1);
    const qint64 bottom = std::min<qint64>(box.maxy + halo, height - 1);
    if (left > right || top > bottom)
        return source.copy();
    const QRect area(int(left), int(top), int(right - left + 1), int(bottom - top + 1));

    Picture mask = SelectionModel::Mask(selections, area);
    if (settings.feather > 0) {
        mask = BlurMBS(mask, settings.feather);
        if (mask.isNull())
            throw RuntimeException(QStringLiteral("The selection's edge could not be feathered."));
    }

    const bool grey = settings.code == kGrayFillCode;
    // The grey fill has no shift; a colour pair writes pixel x + d from the source columns x in the box.
    const qint64 d = grey ? 0 : settings.depth;
    const qint64 firstSource = std::max<qint64>({box.minx, 0, -d});
    const qint64 lastSource = std::min<qint64>({box.maxx, width - 1, width - 1 - d});
    const qint64 firstRow = std::max<qint64>(box.miny, 0);
    const qint64 lastRow = std::min<qint64>(box.maxy, height - 1);
    const int code = settings.code;
    const QRgb greyColour = settings.grey;

    // One pass makes the result: rows and columns beyond the area are copied, the area is blended.
    Picture result = NewPictureToOverwrite(width, height);
    uchar *bits = result.bits();
    const qsizetype stride = result.bytesPerLine();
    ForEachBand(height, width, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const QRgb *in = ConstRow(source, y);
            QRgb *out = Row(bits, stride, y);
            if (y < area.top() || y > area.bottom()) {
                std::memcpy(out, in, size_t(width) * sizeof(QRgb));
                continue;
            }
            std::memcpy(out, in, size_t(area.left()) * sizeof(QRgb));
            std::memcpy(out + area.right() + 1, in + area.right() + 1, size_t(width - area.right() - 1) * sizeof(QRgb));
            const QRgb *grey8 = ConstRow(mask, y - area.top());
            const bool rowInBox = y >= firstRow && y <= lastRow;
            for (int x = area.left(); x <= area.right(); ++x) {
                const int maskGrey = int(grey8[x - area.left()] & 0xFF);
                const qint64 from = x - d;
                QRgb converted = in[x];
                if (maskGrey != 255 && rowInBox && from >= firstSource && from <= lastSource)
                    converted = grey ? greyColour : Module1::GlassesConvert(in[from], in[x], code);
                out[x] = Blend(converted, in[x], maskGrey);
            }
        }
    });
    return result;
}

Converted ConvertKeepingUndo(const Picture &picture, const Selections &selections, const Settings &settings)
{
    RequirePicture(picture, "the picture to convert");
    // The PNG encoder runs on one thread; the conversion's passes share the others meanwhile. Should the
    // conversion throw, the future's destructor waits for the file, which is then deleted with it.
    std::future<TemporaryPictureFile> undo = std::async(std::launch::async, [picture] {
        try {
            return TemporaryPictureFile::Write(picture);
        } catch (const std::exception &) {
            return TemporaryPictureFile();
        }
    });
    Converted converted;
    converted.picture = Convert(picture, selections, settings);
    converted.undo = undo.get();
    return converted;
}

} // namespace DepthConversion
