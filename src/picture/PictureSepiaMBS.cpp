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
/// Four pixels at once, with the same integer arithmetic as FilterPixel. In memory a pixel's bytes are
/// blue, green, red, alpha.
__m128i FilterFour(__m128i pixels, __m128i weights, __m128i tints)
{
    const __m128i zero = _mm_setzero_si128();
    // Weighted pairs of each pixel: blue + green and red + alpha (whose weight is 0).
    const __m128i low = _mm_madd_epi16(_mm_unpacklo_epi8(pixels, zero), weights);
    const __m128i high = _mm_madd_epi16(_mm_unpackhi_epi8(pixels, zero), weights);
    const __m128 lowFloats = _mm_castsi128_ps(low);
    const __m128 highFloats = _mm_castsi128_ps(high);
    const __m128i blueGreen = _mm_castps_si128(_mm_shuffle_ps(lowFloats, highFloats, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i redAlpha = _mm_castps_si128(_mm_shuffle_ps(lowFloats, highFloats, _MM_SHUFFLE(3, 1, 3, 1)));
    const __m128i grey =
        _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(blueGreen, redAlpha), _mm_set1_epi32(128)), 8); // 0..255
    // Each grey level four times, as 16-bit lanes, plus the tints; the saturating pack clamps to 0..255,
    // and alpha (grey + 255) comes out 255.
    const __m128i pairs = _mm_packs_epi32(grey, grey);
    const __m128i doubled = _mm_unpacklo_epi16(pairs, pairs);
    const __m128i first = _mm_add_epi16(_mm_unpacklo_epi32(doubled, doubled), tints);
    const __m128i second = _mm_add_epi16(_mm_unpackhi_epi32(doubled, doubled), tints);
    return _mm_packus_epi16(first, second);
}
#endif

void FilterRow(const QRgb *in, QRgb *out, int width, int tintRed, int tintGreen, int tintBlue)
{
    int x = 0;
#ifdef __SSE2__
    const __m128i weights =
        _mm_setr_epi16(kBlueWeight, kGreenWeight, kRedWeight, 0, kBlueWeight, kGreenWeight, kRedWeight, 0);
    const __m128i tints = _mm_setr_epi16(short(tintBlue), short(tintGreen), short(tintRed), 255, short(tintBlue),
                                         short(tintGreen), short(tintRed), 255);
    for (; x + 4 <= width; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + x));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), FilterFour(pixels, weights, tints));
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
