#include "PictureSepiaMBS.h"

#include "PictureKit.h"
#include "PixelRows.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the four-pixel filter reads QRgb words as blue, green, red, alpha");
#endif

namespace {

// Integer luma weights (ITU-R BT.601) that sum to 256, so a grey pixel keeps its level exactly.
constexpr int kRedWeight = 77;
constexpr int kGreenWeight = 150;
constexpr int kBlueWeight = 29;

QRgb FilterPixel(QRgb p, int tintRed, int tintGreen, int tintBlue)
{
    const int grey = (kRedWeight * int((p >> 16) & 0xFF) + kGreenWeight * int((p >> 8) & 0xFF) +
                      kBlueWeight * int(p & 0xFF) + 128) >>
                     8;
    const int r = std::clamp(grey + tintRed, 0, 255);
    const int g = std::clamp(grey + tintGreen, 0, 255);
    const int b = std::clamp(grey + tintBlue, 0, 255);
    return 0xFF000000u | QRgb(r) << 16 | QRgb(g) << 8 | QRgb(b);
}

#ifdef __SSE2__
/// The grey level (0..255) of four pixels, each in its 32-bit lane, with the same integer arithmetic as
/// FilterPixel. In memory a pixel's bytes are blue, green, red, alpha: masking keeps blue and red as
/// 16-bit lanes, shifting brings green and alpha down, and one multiply-add weighs each pair.
__m128i GreyFour(__m128i pixels)
{
    const __m128i blueRed = _mm_and_si128(pixels, _mm_set1_epi32(0x00FF00FF));
    const __m128i greenAlpha = _mm_srli_epi16(pixels, 8);
    const __m128i sum = _mm_add_epi32(_mm_madd_epi16(blueRed, _mm_set1_epi32(kRedWeight << 16 | kBlueWeight)),
                                      _mm_madd_epi16(greenAlpha, _mm_set1_epi32(kGreenWeight)));
    return _mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(128)), 8);
}

/// Eight pixels from their grey levels (16-bit lanes): each level four times plus the tints, then a
/// saturating pack clamps to 0..255, and alpha (grey + 255) comes out 255.
void StoreTintedEight(QRgb *out, __m128i greys, __m128i tints)
{
    const __m128i low = _mm_unpacklo_epi16(greys, greys);
    const __m128i high = _mm_unpackhi_epi16(greys, greys);
    const auto pack = [&](__m128i pairs, int at) {
        const __m128i first = _mm_add_epi16(_mm_unpacklo_epi32(pairs, pairs), tints);
        const __m128i second = _mm_add_epi16(_mm_unpackhi_epi32(pairs, pairs), tints);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + at), _mm_packus_epi16(first, second));
    };
    pack(low, 0);
    pack(high, 4);
}
#endif

void FilterRow(const QRgb *in, QRgb *out, int width, int tintRed, int tintGreen, int tintBlue)
{
    int x = 0;
#ifdef __SSE2__
    const __m128i tints = _mm_setr_epi16(short(tintBlue), short(tintGreen), short(tintRed), 255, short(tintBlue),
                                         short(tintGreen), short(tintRed), 255);
    for (; x + 8 <= width; x += 8) {
        const __m128i first = GreyFour(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in + x)));
        const __m128i second = GreyFour(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in + x + 4)));
        StoreTintedEight(out + x, _mm_packs_epi32(first, second), tints);
    }
#endif
    for (; x < width; ++x)
        out[x] = FilterPixel(in[x], tintRed, tintGreen, tintBlue);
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
