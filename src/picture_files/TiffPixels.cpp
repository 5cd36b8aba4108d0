/*
 * Turns rows of samples as libtiff decodes them into pixels of the picture, in one of three ways
 * chosen by the layout's output. The constructor prepares what the conversions share: a table of
 * grey levels, the value of a full alpha and, for YCbCr, libtiff's conversion tables. PutRow then
 * takes one row of one plane at a time, while PutYCbCrBlocks takes rows of subsampled blocks.
 * Separate planes meet in the picture's own memory: raw colour samples wait in a pixel until the
 * last colour arrives, so planes must come in ascending order, alpha last.
 */
#include "TiffPixels.h"

#include <QFloat16>

#include <algorithm>
#include <cstring>

namespace {

/// Where channel red, green, blue and alpha lie in a 32-bit pixel's bytes.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr int kByteOf[4] = {2, 1, 0, 3};
#else
constexpr int kByteOf[4] = {1, 2, 3, 0};
#endif

/// Sample `index` of a row of samples of `bits` bits (1, 2, 4, 8 or 16, the last in the machine's
/// order, as libtiff gives them).
inline uint32_t SampleOf(const uchar *row, qint64 index, int bits)
{
    switch (bits) {
    case 8:
        return row[index];
    case 16: {
        uint16_t value;
        std::memcpy(&value, row + index * 2, 2);
        return value;
    }
    // Smaller samples are packed from the high bits down. With 4 bits, index 3 starts at bit 12:
    // byte 1, shifted by 8 - 4 - 4 = 0, which is the low half.
    default: {
        const qint64 bit = index * bits;
        return uint32_t(row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
    }
    }
}

/// Qt's rounding of a 16-bit value to 8 bits.
inline uint32_t Div257(uint32_t value)
{
    // Divides by 257 to the nearest without a division: 128 gives 0, 129 gives 1 and 65535 gives
    // 255.
    return (value + 128 - ((value + 128) >> 8)) >> 8;
}

/// Puts one 16-bit or floating-point sample into its channel, a grey level into all three colours.
template <typename Channel> void PutWideSample(Channel *out, int sample, Channel value, bool grey)
{
    // A grey layout has just one other used sample, its alpha, which goes to channel 3 and not to
    // channel 1.
    if (grey && sample == 0)
        out[0] = out[1] = out[2] = value;
    else
        out[grey ? 3 : sample] = value;
}

/// Holds each colour of `count` pixels of four channels, red, green, blue then alpha, to at most its
/// alpha.
template <typename Channel> void HoldToAlpha(Channel *pixels, int count)
{
    for (int i = 0; i < count; ++i, pixels += 4)
        for (int c = 0; c < 3; ++c)
            pixels[c] = std::min(pixels[c], pixels[3]);
}

} // namespace

PixelPutter::PixelPutter(TIFF *tiff, const TiffLayout &layout, Picture &picture)
    : myLayout(layout), myPicture(picture),
      myPremultiplied(QImage::toPixelFormat(layout.format).premultiplied() == QPixelFormat::Premultiplied)
{
    // libtiff's RGBA reading: grey levels spread over 0..255, of 16 bits the high byte.
    const int top = layout.bits >= 8 ? 255 : (1 << layout.bits) - 1;
    // For 4 bits top is 15, so level 5 becomes 85, or 170 where the minimum is white. 16-bit
    // samples look up their high byte, so they need the same 256 entries as 8-bit ones.
    for (int i = 0; i <= top; ++i)
        myGrey[std::size_t(i)] = uint8_t(layout.minIsWhite ? (top - i) * 255 / top : i * 255 / top);
    // The bit patterns of 1.0 in half and single precision. For integer samples myOne stays 0, and
    // PutWide takes 0xFFFF in its place.
    if (layout.floating)
        myOne = layout.bits == 16 ? 0x3C00u : 0x3F800000u;
    if (layout.colours == TiffColours::YCbCr)
        SetUpYCbCr(tiff);
}

void PixelPutter::PutRow(const uchar *samples, int plane, int x, int y, int count)
{
    // An interleaved row brings its alpha with it and can be held to it at once. With separate
    // planes the colours wait for the plane numbered colourCount, since until then the alpha in
    // the picture is not the file's.
    switch (myLayout.output) {
    case TiffOutput::Copy:
        PutCopied(samples, x, y, count);
        break;
    case TiffOutput::Wide:
        PutWide(samples, plane, x, y, count);
        break;
    case TiffOutput::Argb8:
        PutArgb8(samples, plane, x, y, count);
        break;
    }
    // Qt's drawing of a colour above its alpha, as the copy as the working kind draws it, depends on
    // where the pixels lie in memory: the same file would show differently from one open to the next.
    if (myPremultiplied && (!myLayout.separate || plane == myLayout.colourCount))
        HoldColoursToAlpha(x, y, count);
}

void PixelPutter::PutYCbCrBlocks(const uchar *blocks, int x, int y, int count, int rows)
{
    // A 2 x 2 block is 6 bytes: four luma samples, Cb at 4 and Cr at 5. `rows` must not exceed
    // subsampleY, or chroma would be read as luma; it may be less at the picture's bottom. A width
    // of 5 takes three blocks, the last giving one column.
    const int across = myLayout.subsampleX;
    const int down = myLayout.subsampleY;
    const uchar *block = blocks;
    for (int left = 0; left < count; left += across, block += across * down + 2) {
        const int32_t cb = block[across * down];
        const int32_t cr = block[across * down + 1];
        for (int row = 0; row < rows; ++row) {
            auto *out = reinterpret_cast<QRgb *>(myPicture.scanLine(y + row)) + x + left;
            for (int column = 0; column < across && left + column < count; ++column) {
                uint32_t red, green, blue;
                TIFFYCbCrtoRGB(myYCbCr, block[row * across + column], cb, cr, &red, &green, &blue);
                out[column] = qRgb(int(red), int(green), int(blue));
            }
        }
    }
}

QRgb PixelPutter::Coloured(QRgb stored) const
{
    switch (myLayout.colours) {
    case TiffColours::Cmyk: {
        // Cyan, magenta, yellow and black, as libtiff's RGBA reading turns 8-bit CMYK into RGB.
        const int white = 255 - qAlpha(stored);
        // Black lies where alpha would, and scales what the other inks leave: cyan 51 with black
        // 55 gives red 200 * 204 / 255 = 160.
        return qRgb(white * (255 - qRed(stored)) / 255, white * (255 - qGreen(stored)) / 255,
                    white * (255 - qBlue(stored)) / 255);
    }
    case TiffColours::YCbCr: {
        uint32_t red, green, blue;
        TIFFYCbCrtoRGB(myYCbCr, qRed(stored), int32_t(qGreen(stored)), int32_t(qBlue(stored)), &red, &green, &blue);
        return qRgb(int(red), int(green), int(blue));
    }
    case TiffColours::Grey:
    case TiffColours::Palette:
    case TiffColours::Rgb:
        break;
    }
    // The alpha byte holds no sample of the file yet, so it is made opaque here; an alpha sample
    // put later overwrites it.
    return stored | 0xFF000000u;
}

void PixelPutter::PutCopied(const uchar *samples, int x, int y, int count)
{
    uchar *out = myPicture.scanLine(y);
    const int bits = myLayout.bits;
    // A row that starts inside a byte is set bit by bit, so that the pixels to its left in that
    // byte stay. Column 10 is mask 0x20 of byte 1.
    if (bits == 1 && x % 8 != 0) {
        for (int i = 0; i < count; ++i) {
            const int at = x + i;
            const uchar mask = uchar(0x80 >> (at % 8));
            out[at / 8] = uchar(SampleOf(samples, i, 1) ? out[at / 8] | mask : out[at / 8] & ~mask);
        }
        return;
    }
    // The byte count is rounded up: 13 pixels of 1 bit copy 2 bytes, and the last 3 bits overwrite
    // whatever the picture held there.
    std::memcpy(out + qint64(x) * bits / 8, samples, std::size_t((qint64(count) * bits + 7) / 8));
}

void PixelPutter::PutWide(const uchar *samples, int plane, int x, int y, int count)
{
    const int first = myLayout.separate ? plane : 0;
    const int perPixel = myLayout.separate ? 1 : myLayout.samples;
    // Samples beyond the colours and alpha are stepped over: RGB with alpha and one more sample
    // advances by 5 but puts 4. A separate plane puts only the channel of its own number.
    const int last = std::min(first + perPixel, UsedSamples(myLayout));
    const bool grey = myLayout.colours == TiffColours::Grey;
    if (myLayout.bits == 16) {
        auto *out = reinterpret_cast<uint16_t *>(myPicture.scanLine(y)) + qint64(x) * 4;
        const uint16_t one = uint16_t(myOne ? myOne : 0xFFFFu);
        for (int i = 0; i < count; ++i, out += 4) {
            const uint16_t *in = reinterpret_cast<const uint16_t *>(samples) + qint64(i) * perPixel;
            for (int s = first; s < last; ++s)
                PutWideSample(out, s, in[s - first], grey);
            // Opaque alpha is written along with the first plane alone, as later planes have
            // nothing to add to it.
            if (first == 0 && !myLayout.alpha)
                out[3] = one;
        }
    } else {
        auto *out = reinterpret_cast<uint32_t *>(myPicture.scanLine(y)) + qint64(x) * 4;
        for (int i = 0; i < count; ++i, out += 4) {
            uint32_t in[8];
            // Samples move as bit patterns, without conversion. Eight are enough, because the used
            // ones come first and are at most four colours and an alpha.
            std::memcpy(in, samples + qint64(i) * perPixel * 4, std::size_t(std::min(perPixel, 8)) * 4);
            for (int s = first; s < last; ++s)
                PutWideSample(out, s, in[s - first], grey);
            if (first == 0 && !myLayout.alpha)
                out[3] = myOne;
        }
    }
}

uint8_t PixelPutter::EightBits(uint32_t value, int sample) const
{
    // Grey's alpha skips the table, so a minimum that is white does not invert it.
    if (myLayout.colours == TiffColours::Grey && sample == 0)
        return myGrey[myLayout.bits == 16 ? value >> 8 : value];
    // CMYK rounds where the others take the high byte: 0x12FF becomes 19 as CMYK and 18 otherwise.
    if (myLayout.bits == 16)
        return uint8_t(myLayout.colours == TiffColours::Cmyk ? Div257(value) : value >> 8);
    if (myLayout.bits < 8)
        return uint8_t(value * 255 / ((1u << myLayout.bits) - 1));
    return uint8_t(value);
}

void PixelPutter::PutArgb8(const uchar *samples, int plane, int x, int y, int count)
{
    auto *out = reinterpret_cast<QRgb *>(myPicture.scanLine(y)) + x;
    const int bits = myLayout.bits;
    if (myLayout.colours == TiffColours::Palette) {
        for (int i = 0; i < count; ++i)
            out[i] = myLayout.palette[SampleOf(samples, i, bits)];
        return;
    }
    // Interleaved 8-bit RGB needs neither scaling nor a colour conversion, so it is packed
    // directly.
    if (myLayout.colours == TiffColours::Rgb && !myLayout.separate && bits == 8) {
        const int step = myLayout.samples;
        if (myLayout.alpha)
            for (int i = 0; i < count; ++i, samples += step)
                out[i] = qRgba(samples[0], samples[1], samples[2], samples[3]);
        else
            for (int i = 0; i < count; ++i, samples += step)
                out[i] = qRgb(samples[0], samples[1], samples[2]);
        return;
    }
    const int first = myLayout.separate ? plane : 0;
    const int perPixel = myLayout.separate ? 1 : myLayout.samples;
    const int last = std::min(first + perPixel, UsedSamples(myLayout));
    const bool grey = myLayout.colours == TiffColours::Grey;
    const int lastColour = myLayout.colourCount - 1;
    for (int i = 0; i < count; ++i) {
        auto *bytes = reinterpret_cast<uint8_t *>(out + i);
        for (int s = first; s < last; ++s) {
            // Alpha has to be tested for first: in CMYK it is sample 4, beyond the end of kByteOf,
            // and it takes the byte that held black. By then Coloured has used the black, having
            // run at the last colour; run any earlier, it would mix in colours not yet put.
            const uint8_t value = EightBits(SampleOf(samples, qint64(i) * perPixel + s - first, bits), s);
            if (s == myLayout.colourCount)
                bytes[kByteOf[3]] = value;
            else if (grey)
                bytes[kByteOf[0]] = bytes[kByteOf[1]] = bytes[kByteOf[2]] = value;
            else
                bytes[kByteOf[s]] = value;
            // The alpha sample, where there is one, comes after.
            if (s == lastColour)
                out[i] = Coloured(out[i]);
        }
    }
}

void PixelPutter::HoldColoursToAlpha(int x, int y, int count)
{
    uchar *row = myPicture.scanLine(y);
    switch (myLayout.format) {
    case QImage::Format_ARGB32_Premultiplied: {
        // Alpha 100 with red 120 becomes red 100; colours already at or below alpha stay as they
        // are.
        auto *out = reinterpret_cast<QRgb *>(row) + x;
        for (int i = 0; i < count; ++i) {
            const int alpha = qAlpha(out[i]);
            out[i] = qRgba(std::min(qRed(out[i]), alpha), std::min(qGreen(out[i]), alpha),
                           std::min(qBlue(out[i]), alpha), alpha);
        }
        break;
    }
    case QImage::Format_RGBA64_Premultiplied:
        HoldToAlpha(reinterpret_cast<uint16_t *>(row) + qint64(x) * 4, count);
        break;
    case QImage::Format_RGBA16FPx4_Premultiplied:
        // PutWide stored these as plain integers, but they are compared as floating-point numbers:
        // a negative half has its top bit set and would rank above every positive one as an
        // integer.
        HoldToAlpha(reinterpret_cast<qfloat16 *>(row) + qint64(x) * 4, count);
        break;
    case QImage::Format_RGBA32FPx4_Premultiplied:
        HoldToAlpha(reinterpret_cast<float *>(row) + qint64(x) * 4, count);
        break;
    default:
        break;
    }
}

void PixelPutter::SetUpYCbCr(TIFF *tiff)
{
    float *luma = nullptr;
    float *reference = nullptr;
    // The defaulted call supplies the standard values where the file has no such tag. Returning
    // here leaves myYCbCr null, which makes Ready false; rows must not be put then, as the
    // conversion would go through that pointer.
    if (!TIFFGetFieldDefaulted(tiff, TIFFTAG_YCBCRCOEFFICIENTS, &luma) ||
        !TIFFGetFieldDefaulted(tiff, TIFFTAG_REFERENCEBLACKWHITE, &reference) || !luma || !reference)
        return;
    // The tables TIFFYCbCrToRGBInit fills follow the header, as libtiff lays them out.
    myYCbCrTables.resize(sizeof(TIFFYCbCrToRGB) + sizeof(long) + 4 * 256 * sizeof(TIFFRGBValue) +
                         2 * 256 * sizeof(int) + 3 * 256 * sizeof(int32_t));
    // The header and the tables it points to share this one buffer, so the vector must not be
    // resized once they are set up.
    myYCbCr = reinterpret_cast<TIFFYCbCrToRGB *>(myYCbCrTables.data());
    if (TIFFYCbCrToRGBInit(myYCbCr, luma, reference) < 0)
        myYCbCr = nullptr;
}
