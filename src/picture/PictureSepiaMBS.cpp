#include "PictureSepiaMBS.h"

#include "PictureKit.h"
#include "PixelRows.h"

#include <algorithm>

namespace {

// Integer luma weights (ITU-R BT.601) that sum to 256, so a grey pixel keeps its level exactly.
constexpr int kRedWeight = 77;
constexpr int kGreenWeight = 150;
constexpr int kBlueWeight = 29;

void FilterRow(const QRgb *in, QRgb *out, int width, int tintRed, int tintGreen, int tintBlue)
{
    for (int x = 0; x < width; ++x) {
        const QRgb p = in[x];
        const int grey = (kRedWeight * int((p >> 16) & 0xFF) + kGreenWeight * int((p >> 8) & 0xFF) +
                          kBlueWeight * int(p & 0xFF) + 128) >>
                         8;
        const int r = std::clamp(grey + tintRed, 0, 255);
        const int g = std::clamp(grey + tintGreen, 0, 255);
        const int b = std::clamp(grey + tintBlue, 0, 255);
        out[x] = 0xFF000000u | QRgb(r) << 16 | QRgb(g) << 8 | QRgb(b);
    }
}

} // namespace

bool PictureSepiaMBS::Run()
{
    DestinationPicture = {};
    if (KitCallFails(kKitSepiaRun) || SourcePicture.isNull())
        return false;
    const Picture source = AsRgb32(SourcePicture);
    const int width = source.width();
    Picture result = NewPictureToOverwrite(width, source.height());
    uchar *bits = result.bits();
    const qsizetype stride = result.bytesPerLine();
    // Tints far outside 0..255 act like 255 or -255; clamping them first keeps the sums in range.
    const int red = std::clamp(SepiaRed, -255, 255);
    const int green = std::clamp(SepiaGreen, -255, 255);
    const int blue = std::clamp(SepiaBlue, -255, 255);
    ForEachBand(source.height(), width, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y)
            FilterRow(ConstRow(source, y), Row(bits, stride, y), width, red, green, blue);
    });
    DestinationPicture = result;
    return true;
}
