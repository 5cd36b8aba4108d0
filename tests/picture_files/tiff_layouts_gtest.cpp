#include "support/JpegFixtures.h"
#include "support/OldStyleJpeg.h"
#include "support/PeakMemory.h"
#include "support/PerturbedMemory.h"
#include "support/PictureAsFile.h"
#include "support/PixelFixtures.h"
#include "support/Sanitizers.h"
#include "support/TiffWriter.h"

#include "picture/AlphaConversions.h"
#include "picture_files/JpegHeader.h"
#include "picture_files/PictureFileIO.h"
#include "picture_files/TiffClient.h"
#include "picture_files/TiffDecode.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Bytes that differ in every bit: a sample nobody wrote differs between the two decodes whatever its
// width.
constexpr std::array<int, 2> kPerturbs = {0xA5, 0x5A};

/// Decodes `bytes` twice, under each of kPerturbs where the allocator perturbs, and expects the two
/// pictures to be the same; returns the first.
Picture DecodedAlike(const QByteArray &bytes)
{
    const auto decode = [&bytes] { return PictureOfFile(bytes); };
    if (kAddressSanitizer)
        return decode();
    const auto [first, second] = DecodedTwice(kPerturbs, decode);
    EXPECT_TRUE(first == second) << "a pixel shows memory nobody wrote";
    return first;
}

/// Channels red, green, blue and alpha of a pixel within 0 to 1.
using Channels = std::array<float, 4>;

/// The channels of pixel (x, y) of `picture` as it shows them, the colours multiplied by alpha: a
/// straight and a premultiplied picture of the same bytes differ.
Channels ChannelsAt(const Picture &picture, int x, int y)
{
    const QImage pixel = picture.copy(x, y, 1, 1);
    Channels channels{};
    if (pixel.pixelFormat().typeInterpretation() == QPixelFormat::FloatingPoint) {
        const QImage shown = pixel.convertToFormat(QImage::Format_RGBA32FPx4_Premultiplied);
        std::memcpy(channels.data(), shown.constScanLine(0), sizeof channels);
        return channels;
    }
    // Qt 6.4 multiplies alpha by itself too where it premultiplies RGBA64: that one is multiplied here.
    const bool straight64 = pixel.format() == QImage::Format_RGBA64;
    const QImage shown = straight64 ? pixel : pixel.convertToFormat(QImage::Format_RGBA64_Premultiplied);
    for (std::size_t c = 0; c < 4; ++c)
        channels[c] = float(reinterpret_cast<const uint16_t *>(shown.constScanLine(0))[c]) / 65535;
    for (std::size_t c = 0; c < 3 && straight64; ++c)
        channels[c] *= channels[3];
    return channels;
}

/// @brief A layout to write, the channels its decode must show at each pixel, and how close.
struct LayoutCase
{
    std::string what;
    TiffWriterLayout layout;
    std::function<Channels(int x, int y)> expected; ///< straight, unless `associated`
    float tolerance = 0.5f / 255;
    bool associated = false; ///< the expected colours are multiplied by alpha already
};

/// A colour map of `entries` entries each, red, green then blue, of 16-bit values.
std::vector<uint16_t> ColourMap(int entries)
{
    std::vector<uint16_t> map;
    for (int i = 0; i < 3 * entries; ++i)
        map.push_back(uint16_t(i * 7919 * 31));
    return map;
}

/// `layout` as an 8-bit palette picture with a full colour map.
TiffWriterLayout AsPalette(TiffWriterLayout layout)
{
    layout.samples = 1;
    layout.photometric = PHOTOMETRIC_PALETTE;
    layout.colourMap = ColourMap(256);
    return layout;
}

float Unit(uint32_t value, int bits)
{
    return float(value) / float((1u << bits) - 1);
}

/// Qt's reduction of 16 bits to 8, as the copy as the working kind makes it.
int Reduced(uint32_t value)
{
    return int((value + 128 - ((value + 128) >> 8)) >> 8);
}

std::vector<LayoutCase> LayoutCases()
{
    std::vector<LayoutCase> cases;
    const auto rgb = [](int bits, bool smooth = false) {
        return [bits, smooth](int x, int y) {
            return Channels{Unit(TiffSampleAt(x, y, 0, bits, smooth), bits),
                            Unit(TiffSampleAt(x, y, 1, bits, smooth), bits),
                            Unit(TiffSampleAt(x, y, 2, bits, smooth), bits), 1.0f};
        };
    };
    const auto grey = [](int bits, bool whiteIsZero) {
        return [bits, whiteIsZero](int x, int y) {
            const float level = Unit(TiffSampleAt(x, y, 0, bits), bits);
            const float shown = whiteIsZero ? 1.0f - level : level;
            return Channels{shown, shown, shown, 1.0f};
        };
    };
    const int compressions[] = {COMPRESSION_NONE, COMPRESSION_PACKBITS, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE};
    for (int compression : compressions) {
        const std::string how = std::to_string(compression);
        cases.push_back({"RGB strips, compression " + how, {.compression = compression}, rgb(8)});
        cases.push_back(
            {"RGB tiles, compression " + how, {.compression = compression, .tileWidth = 16, .tileHeight = 16}, rgb(8)});
        cases.push_back(
            {"RGB separate planes, compression " + how, {.compression = compression, .separate = true}, rgb(8)});
        cases.push_back({"RGB separate tiles, compression " + how,
                         {.compression = compression, .separate = true, .tileWidth = 32, .tileHeight = 16},
                         rgb(8)});
    }
    cases.push_back({"16-bit RGB strips", {.bits = 16}, rgb(16), 1e-6f});
    cases.push_back(
        {"16-bit RGB separate planes", {.bits = 16, .compression = COMPRESSION_LZW, .separate = true}, rgb(16), 1e-6f});
    cases.push_back(
        {"16-bit RGB separate tiles",
         {.bits = 16, .compression = COMPRESSION_ADOBE_DEFLATE, .separate = true, .tileWidth = 16, .tileHeight = 16},
         rgb(16),
         1e-6f});
    cases.push_back({"RGB in one tile larger than the picture",
                     {.width = 100, .height = 37, .compression = COMPRESSION_LZW, .tileWidth = 256, .tileHeight = 256},
                     rgb(8)});
    cases.push_back({"16-bit RGB in one tile larger than the picture",
                     {.width = 20, .height = 7, .bits = 16, .tileWidth = 32, .tileHeight = 16},
                     rgb(16),
                     1e-6f});
    cases.push_back({"grey in uncompressed 16 x 16 tiles",
                     {.width = 40,
                      .height = 40,
                      .samples = 1,
                      .photometric = PHOTOMETRIC_MINISBLACK,
                      .tileWidth = 16,
                      .tileHeight = 16},
                     grey(8, false)});
    cases.push_back({"16-bit grey in partial LZW tiles",
                     {.bits = 16,
                      .samples = 1,
                      .photometric = PHOTOMETRIC_MINISBLACK,
                      .compression = COMPRESSION_LZW,
                      .tileWidth = 16,
                      .tileHeight = 16},
                     grey(16, false),
                     1e-6f});
    for (int bits : {1, 2, 4, 8, 16}) {
        const std::string depth = std::to_string(bits) + "-bit ";
        // libtiff's RGBA reading keeps the high byte of a 16-bit level counted from white.
        const float reduced = bits == 16 ? 1.0f / 255 : 0.5f / 255;
        for (bool tiles : {false, true}) {
            const std::string in = tiles ? " tiles" : " strips";
            cases.push_back({depth + "min-is-black" + in,
                             {.bits = bits,
                              .samples = 1,
                              .photometric = PHOTOMETRIC_MINISBLACK,
                              .compression = COMPRESSION_LZW,
                              .tileWidth = tiles ? 16 : 0,
                              .tileHeight = 16},
                             grey(bits, false),
                             bits == 16 ? 1e-6f : 0.5f / 255});
            cases.push_back({depth + "min-is-white" + in,
                             {.bits = bits,
                              .samples = 1,
                              .photometric = PHOTOMETRIC_MINISWHITE,
                              .compression = COMPRESSION_LZW,
                              .tileWidth = tiles ? 16 : 0,
                              .tileHeight = 16},
                             grey(bits, true),
                             reduced});
        }
        if (bits == 16)
            continue;
        const std::vector<uint16_t> map = ColourMap(1 << bits);
        cases.push_back({depth + "palette",
                         {.bits = bits,
                          .samples = 1,
                          .photometric = PHOTOMETRIC_PALETTE,
                          .compression = COMPRESSION_ADOBE_DEFLATE,
                          .colourMap = map},
                         [bits, map](int x, int y) {
                             const std::size_t index = TiffSampleAt(x, y, 0, bits);
                             const std::size_t entries = map.size() / 3;
                             return Channels{float(map[index] >> 8) / 255, float(map[entries + index] >> 8) / 255,
                                             float(map[2 * entries + index] >> 8) / 255, 1.0f};
                         }});
    }
    // Alpha as it is written, associated or not: the picture's format says which.
    const auto alpha = [](int bits) {
        return [bits](int x, int y) {
            return Channels{Unit(TiffSampleAt(x, y, 0, bits), bits), Unit(TiffSampleAt(x, y, 1, bits), bits),
                            Unit(TiffSampleAt(x, y, 2, bits), bits), Unit(TiffSampleAt(x, y, 3, bits), bits)};
        };
    };
    for (bool separate : {false, true}) {
        const std::string planes = separate ? ", separate planes" : "";
        cases.push_back({"RGBA associated" + planes,
                         {.samples = 4, .separate = separate, .extraSample = EXTRASAMPLE_ASSOCALPHA},
                         alpha(8),
                         0.5f / 255,
                         true});
        cases.push_back({"RGBA unassociated" + planes,
                         {.samples = 4, .separate = separate, .extraSample = EXTRASAMPLE_UNASSALPHA},
                         alpha(8)});
        cases.push_back({"RGBA of no alpha kind" + planes, {.samples = 4, .separate = separate}, alpha(8)});
        cases.push_back({"16-bit RGBA associated" + planes,
                         {.bits = 16, .samples = 4, .separate = separate, .extraSample = EXTRASAMPLE_ASSOCALPHA},
                         alpha(16),
                         1e-6f,
                         true});
        // Multiplied by alpha as 16-bit integers.
        cases.push_back({"16-bit RGBA unassociated" + planes,
                         {.bits = 16, .samples = 4, .separate = separate, .extraSample = EXTRASAMPLE_UNASSALPHA},
                         alpha(16),
                         1.0f / 65535});
    }
    // Grey and alpha as libtiff reads it: the alpha kept as it is.
    cases.push_back({"grey and alpha",
                     {.samples = 2, .photometric = PHOTOMETRIC_MINISBLACK, .extraSample = EXTRASAMPLE_UNASSALPHA},
                     [](int x, int y) {
                         const float level = Unit(TiffSampleAt(x, y, 0, 8), 8);
                         return Channels{level, level, level, Unit(TiffSampleAt(x, y, 1, 8), 8)};
                     }});
    cases.push_back({"4-bit grey and alpha, separate planes",
                     {.bits = 4,
                      .samples = 2,
                      .photometric = PHOTOMETRIC_MINISBLACK,
                      .separate = true,
                      .extraSample = EXTRASAMPLE_UNASSALPHA},
                     [](int x, int y) {
                         const float level = Unit(TiffSampleAt(x, y, 0, 4), 4);
                         return Channels{level, level, level, Unit(TiffSampleAt(x, y, 1, 4), 4)};
                     }});
    // CMYK as libtiff turns 8-bit CMYK into RGB; 16-bit samples first reduced to 8 bits as Qt rounds. An
    // alpha sample after the inks stays.
    for (int bits : {8, 16})
        for (bool separate : {false, true})
            for (bool alpha : {false, true})
                cases.push_back({std::to_string(bits) + "-bit CMYK" + (alpha ? " and alpha" : "") +
                                     (separate ? ", separate planes" : ""),
                                 {.bits = bits,
                                  .samples = alpha ? 5 : 4,
                                  .photometric = PHOTOMETRIC_SEPARATED,
                                  .compression = COMPRESSION_LZW,
                                  .separate = separate,
                                  .extraSample = alpha ? EXTRASAMPLE_UNASSALPHA : -1},
                                 [bits, alpha](int x, int y) {
                                     int ink[5];
                                     for (int s = 0; s < 5; ++s) {
                                         const uint32_t value = TiffSampleAt(x, y, s, bits);
                                         ink[s] = bits == 16 ? Reduced(value) : int(value);
                                     }
                                     const int white = 255 - ink[3];
                                     Channels channels{};
                                     for (int c = 0; c < 3; ++c)
                                         channels[std::size_t(c)] = float(white * (255 - ink[c]) / 255) / 255;
                                     channels[3] = alpha ? float(ink[4]) / 255 : 1.0f;
                                     return channels;
                                 }});
    // Floating point, as it stands; grey spread over the three colours.
    for (int bits : {16, 32}) {
        const auto value = [bits](int x, int y, int s) {
            const float written = TiffFloatSampleAt(x, y, s);
            return bits == 16 ? HalfValue(HalfBits(written)) : written;
        };
        const std::string depth = bits == 16 ? "half" : "32-bit float";
        cases.push_back({depth + " RGB",
                         {.bits = bits, .compression = COMPRESSION_ADOBE_DEFLATE, .sampleFormat = SAMPLEFORMAT_IEEEFP},
                         [value](int x, int y) {
                             return Channels{value(x, y, 0), value(x, y, 1), value(x, y, 2), 1.0f};
                         },
                         1e-6f});
        cases.push_back({depth + " RGB, separate planes",
                         {.bits = bits, .sampleFormat = SAMPLEFORMAT_IEEEFP, .separate = true},
                         [value](int x, int y) {
                             return Channels{value(x, y, 0), value(x, y, 1), value(x, y, 2), 1.0f};
                         },
                         1e-6f});
        cases.push_back({depth + " grey",
                         {.bits = bits,
                          .samples = 1,
                          .photometric = PHOTOMETRIC_MINISBLACK,
                          .sampleFormat = SAMPLEFORMAT_IEEEFP,
                          .tileWidth = 16,
                          .tileHeight = 16},
                         [value](int x, int y) {
                             const float level = value(x, y, 0);
                             return Channels{level, level, level, 1.0f};
                         },
                         1e-6f});
    }
    // YCbCr other than JPEG: each block of pixels shares the chroma of its first, whatever part of the
    // last blocks lies past the picture's edge.
    const auto ycbcr = [](int across, int down) {
        return [across, down](int x, int y) {
            const float luma = float(TiffSampleAt(x, y, 0, 8));
            const float cb = float(TiffSampleAt(x / across * across, y / down * down, 1, 8)) - 128;
            const float cr = float(TiffSampleAt(x / across * across, y / down * down, 2, 8)) - 128;
            const auto unit = [](float v) { return std::clamp(std::round(v), 0.0f, 255.0f) / 255; };
            return Channels{unit(luma + 1.402f * cr), unit(luma - 0.344136f * cb - 0.714136f * cr),
                            unit(luma + 1.772f * cb), 1.0f};
        };
    };
    struct Subsampled
    {
        int width, height, across, down, rowsPerStrip;
    };
    const Subsampled subsampled[] = {
        {40, 32, 1, 1, 8}, {40, 32, 2, 2, 8},  {40, 32, 4, 4, 8},   {17, 13, 2, 2, 13},
        {17, 13, 2, 2, 4}, {1023, 3, 2, 2, 3}, {30, 257, 4, 2, 16}, {30, 257, 4, 2, 257},
    };
    for (const Subsampled &c : subsampled)
        cases.push_back({"YCbCr " + std::to_string(c.width) + " x " + std::to_string(c.height) + " subsampled " +
                             std::to_string(c.across) + " x " + std::to_string(c.down) + ", strips of " +
                             std::to_string(c.rowsPerStrip),
                         {.width = c.width,
                          .height = c.height,
                          .photometric = PHOTOMETRIC_YCBCR,
                          .rowsPerStrip = c.rowsPerStrip,
                          .chromaSubsampling = c.across,
                          .chromaDown = c.down},
                         ycbcr(c.across, c.down),
                         1.5f / 255});
    cases.push_back({"YCbCr in separate planes",
                     {.width = 17,
                      .height = 13,
                      .photometric = PHOTOMETRIC_YCBCR,
                      .separate = true,
                      .rowsPerStrip = 5,
                      .chromaSubsampling = 1},
                     ycbcr(1, 1),
                     1.5f / 255});
    const float lossy = 10.0f / 255;
    cases.push_back({"JPEG RGB strips",
                     {.compression = COMPRESSION_JPEG, .rowsPerStrip = 16, .smooth = true},
                     rgb(8, true),
                     lossy});
    cases.push_back(
        {"JPEG YCbCr strips",
         {.photometric = PHOTOMETRIC_YCBCR, .compression = COMPRESSION_JPEG, .rowsPerStrip = 16, .smooth = true},
         rgb(8, true),
         lossy});
    cases.push_back({"JPEG YCbCr tiles",
                     {.photometric = PHOTOMETRIC_YCBCR,
                      .compression = COMPRESSION_JPEG,
                      .tileWidth = 16,
                      .tileHeight = 16,
                      .smooth = true},
                     rgb(8, true),
                     lossy});
    cases.push_back({"JPEG separate planes",
                     {.compression = COMPRESSION_JPEG, .separate = true, .rowsPerStrip = 16, .smooth = true},
                     rgb(8, true),
                     lossy});
    // The other compressions this libtiff decodes: of bilevel pictures, and lossless of any.
    for (int compression : {COMPRESSION_CCITTRLE, COMPRESSION_CCITTFAX3, COMPRESSION_CCITTFAX4})
        cases.push_back({"bilevel, compression " + std::to_string(compression),
                         {.bits = 1, .samples = 1, .photometric = PHOTOMETRIC_MINISWHITE, .compression = compression},
                         grey(1, true)});
    for (int compression : {COMPRESSION_LZMA, COMPRESSION_ZSTD})
        cases.push_back({"RGB, compression " + std::to_string(compression), {.compression = compression}, rgb(8)});
    // Either byte order, classic and BigTIFF.
    for (bool big : {false, true})
        for (bool bigEndian : {false, true}) {
            const std::string order = std::string(big ? "BigTIFF" : "classic") + (bigEndian ? ", big-endian" : "");
            cases.push_back({order, {.compression = COMPRESSION_LZW, .bigTiff = big, .bigEndian = bigEndian}, rgb(8)});
            cases.push_back({"16-bit " + order,
                             {.bits = 16, .separate = true, .bigTiff = big, .bigEndian = bigEndian},
                             rgb(16),
                             1e-6f});
        }
    return cases;
}

TEST(TiffLayouts, EveryLayoutShowsTheSamplesWritten)
{
    for (const LayoutCase &c : LayoutCases()) {
        SCOPED_TRACE(c.what);
        if (!TIFFIsCODECConfigured(uint16_t(c.layout.compression)))
            continue;
        const Picture picture = DecodedAlike(TiffWriterFile(c.layout));
        ASSERT_EQ(picture.size(), QSize(c.layout.width, c.layout.height));
        int wrong = 0;
        for (int y = 0; y < c.layout.height; ++y)
            for (int x = 0; x < c.layout.width; ++x) {
                const Channels got = ChannelsAt(picture, x, y);
                Channels expected = c.expected(x, y);
                for (std::size_t channel = 0; channel < 3 && !c.associated; ++channel)
                    expected[channel] *= expected[3];
                // The samples written are no valid associated colours: those above their alpha are held to it.
                for (std::size_t channel = 0; channel < 3 && c.associated; ++channel)
                    expected[channel] = std::min(expected[channel], expected[3]);
                for (std::size_t channel = 0; channel < 4; ++channel)
                    if (std::abs(got[channel] - expected[channel]) > c.tolerance && wrong++ < 3)
                        ADD_FAILURE() << "pixel " << x << ", " << y << " channel " << channel << ": " << got[channel]
                                      << ", not " << expected[channel];
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(TiffLayouts, ALayoutNotReadIsRefusedByItsName)
{
    // clang-format off
    const std::pair<const char *, TiffWriterLayout> cases[] = {
        {"WebP",    {.compression = COMPRESSION_WEBP}},
        {"LERC",    {.compression = COMPRESSION_LERC}},
        {"JBIG",    {.bits = 1, .samples = 1, .photometric = PHOTOMETRIC_MINISBLACK, .compression = COMPRESSION_JBIG, .rowsPerStrip = 30}},
        {"CIELab",  {.photometric = PHOTOMETRIC_CIELAB}},
        {"CIELab",  {.bits = 16, .photometric = PHOTOMETRIC_CIELAB}},
        {"signed",  {.sampleFormat = SAMPLEFORMAT_INT}},
        {"signed",  {.bits = 16, .samples = 1, .photometric = PHOTOMETRIC_MINISBLACK, .sampleFormat = SAMPLEFORMAT_INT}},
    };
    // clang-format on
    for (const auto &[name, layout] : cases) {
        SCOPED_TRACE(name);
        if (!TIFFIsCODECConfigured(uint16_t(layout.compression)))
            continue;
        const FileOfBytes file(TiffWriterFile(layout));
        const QString &path = file.path();
        const PictureProbe probe = ProbePictureFile(path);
        const DecodedPicture decoded = DecodePictureFile(path, kNoMemoryBound);
        ASSERT_EQ(probe.failure, OpenFailure::UnreadLayout);
        ASSERT_EQ(decoded.failure, OpenFailure::UnreadLayout);
        EXPECT_TRUE(decoded.picture.isNull());
        EXPECT_STREQ(probe.unreadLayout, decoded.unreadLayout);
        const QString message = UnreadLayoutMessage(QStringLiteral("x.tif"), probe.unreadLayout);
        EXPECT_TRUE(message.contains(QLatin1String(name))) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String("TIFF"))) << message.toStdString();
    }
}

TEST(TiffLayouts, AnOrientationTagLeavesTheRowsAsStored)
{
    // clang-format off
    const std::pair<const char *, TiffWriterLayout> cases[] = {
        {"RGB",  {.samples = 3, .photometric = PHOTOMETRIC_RGB, .orientation = ORIENTATION_BOTLEFT}},
        {"grey", {.samples = 1, .photometric = PHOTOMETRIC_MINISBLACK, .orientation = ORIENTATION_BOTLEFT}},
        {"RGB turned", {.samples = 3, .photometric = PHOTOMETRIC_RGB, .orientation = ORIENTATION_RIGHTTOP}},
    };
    // clang-format on
    for (const auto &[what, layout] : cases) {
        SCOPED_TRACE(what);
        const Picture picture = PictureOfFile(TiffWriterFile(layout)).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(picture.size(), QSize(layout.width, layout.height));
        for (int y = 0; y < layout.height; ++y)
            for (int x = 0; x < layout.width; ++x) {
                const int grey = int(TiffSampleAt(x, y, 0, 8));
                const QRgb expected = layout.samples == 1
                                          ? qRgb(grey, grey, grey)
                                          : qRgb(grey, int(TiffSampleAt(x, y, 1, 8)), int(TiffSampleAt(x, y, 2, 8)));
                ASSERT_EQ(PixelAt(picture, x, y), expected) << x << ", " << y;
            }
    }
}

/// The picture a TIFF file of `layout`, of RGBA or grey and alpha samples whose alpha is associated,
/// decodes to: its samples as written, in the format of their kind, each colour above its alpha held to it.
Picture HeldToAlpha(const TiffWriterLayout &layout)
{
    const bool floating = layout.sampleFormat == SAMPLEFORMAT_IEEEFP;
    const QImage::Format format =
        !floating ? layout.bits == 16 ? QImage::Format_RGBA64_Premultiplied : QImage::Format_ARGB32_Premultiplied
        : layout.bits == 16 ? QImage::Format_RGBA16FPx4_Premultiplied
                            : QImage::Format_RGBA32FPx4_Premultiplied;
    const int colours = layout.samples - 1;
    Picture picture(layout.width, layout.height, format);
    for (int y = 0; y < layout.height; ++y) {
        uchar *row = picture.scanLine(y);
        for (int x = 0; x < layout.width; ++x) {
            // Of non-negative floating-point values, as of integers, the larger has the larger bits.
            const auto sample = [&](int s) {
                return !floating           ? TiffSampleAt(x, y, s, layout.bits)
                       : layout.bits == 16 ? uint32_t(HalfBits(TiffFloatSampleAt(x, y, s)))
                                           : std::bit_cast<uint32_t>(TiffFloatSampleAt(x, y, s));
            };
            const uint32_t alpha = sample(colours);
            std::array<uint32_t, 4> channels{};
            for (int c = 0; c < 3; ++c)
                channels[std::size_t(c)] = std::min(sample(colours == 1 ? 0 : c), alpha);
            channels[3] = alpha;
            if (format == QImage::Format_ARGB32_Premultiplied) {
                reinterpret_cast<QRgb *>(row)[x] =
                    qRgba(int(channels[0]), int(channels[1]), int(channels[2]), int(channels[3]));
            } else if (picture.depth() == 64) {
                for (std::size_t c = 0; c < 4; ++c)
                    reinterpret_cast<uint16_t *>(row)[x * 4 + int(c)] = uint16_t(channels[c]);
            } else {
                std::memcpy(row + x * 16, channels.data(), 16);
            }
        }
    }
    return picture;
}

TEST(TiffLayouts, AColourAboveItsAssociatedAlphaIsHeldToItAndShowsTheSameAtEveryOpen)
{
    // Samples of which many pixels have a colour above their alpha, in pictures large enough, and of a
    // width whose rows start at every alignment, that Qt's drawing of them depends on where they lie.
    const TiffWriterLayout rgba{.width = 301, .height = 300, .samples = 4, .extraSample = EXTRASAMPLE_ASSOCALPHA};
    auto greyAndAlpha = rgba;
    greyAndAlpha.samples = 2;
    greyAndAlpha.photometric = PHOTOMETRIC_MINISBLACK;
    const auto with = [](TiffWriterLayout layout, int bits, bool separate, int sampleFormat = SAMPLEFORMAT_UINT) {
        layout.bits = bits;
        layout.separate = separate;
        layout.sampleFormat = sampleFormat;
        return layout;
    };
    const std::pair<const char *, TiffWriterLayout> cases[] = {
        {"8-bit RGBA", with(rgba, 8, false)},
        {"8-bit RGBA, separate planes", with(rgba, 8, true)},
        {"16-bit RGBA", with(rgba, 16, false)},
        {"16-bit RGBA, separate planes", with(rgba, 16, true)},
        {"8-bit grey and alpha", with(greyAndAlpha, 8, false)},
        {"16-bit grey and alpha", with(greyAndAlpha, 16, true)},
        {"half RGBA", with(rgba, 16, false, SAMPLEFORMAT_IEEEFP)},
        {"32-bit float RGBA, separate planes", with(rgba, 32, true, SAMPLEFORMAT_IEEEFP)},
    };
    for (const auto &[what, layout] : cases) {
        SCOPED_TRACE(what);
        const FileOfBytes file(TiffWriterFile(layout));
        const Picture held = HeldToAlpha(layout);
        const Picture shown = Module1::ConvertPictureTo32Bit(held);
        // Each open amid other memory, the pictures of the opens before it kept, so that its pictures lie
        // elsewhere each time.
        std::vector<Picture> opened;
        for (int open = 0; open < 4; ++open) {
            SCOPED_TRACE(testing::Message() << "open " << open);
            Picture decoded;
            const Picture working = DecodedWithPerturb(0x3C * open, [&] {
                decoded = LoadPictureWithinBudget(file.path()).picture;
                return Module1::ConvertPictureTo32Bit(decoded);
            });
            opened.insert(opened.end(), {decoded, working});
            EXPECT_TRUE(decoded == held);
            EXPECT_TRUE(working == shown);
        }
    }
}

} // namespace

namespace {

// ---- Damaged files. Every fixture here is a classic little-endian file, as TiffWriterFile writes by
// default, whose first directory these helpers edit.

quint32 Little32(const QByteArray &file, qsizetype at)
{
    return qFromLittleEndian<quint32>(file.constData() + at);
}

qsizetype FirstDirectory(const QByteArray &file)
{
    return qsizetype(Little32(file, 4));
}

int EntryCount(const QByteArray &file)
{
    return qFromLittleEndian<quint16>(file.constData() + FirstDirectory(file));
}

qsizetype EntryAt(const QByteArray &file, int index)
{
    return FirstDirectory(file) + 2 + 12 * index;
}

quint16 TagOf(const QByteArray &file, int index)
{
    return qFromLittleEndian<quint16>(file.constData() + EntryAt(file, index));
}

/// The file without the first directory's entry `index`: the later entries and the next directory's
/// offset move up over it.
QByteArray WithoutEntry(const QByteArray &file, int index)
{
    QByteArray damaged = file;
    const qsizetype entry = EntryAt(file, index);
    const qsizetype end = EntryAt(file, EntryCount(file)) + 4;
    damaged.replace(entry, end - entry, file.mid(entry + 12, end - entry - 12) + QByteArray(12, '\0'));
    qToLittleEndian<quint16>(quint16(EntryCount(file) - 1), damaged.data() + FirstDirectory(file));
    return damaged;
}

/// The file with the values of `tag`'s entry, which lie apart from it, moved to 4 bytes before its end.
QByteArray ValuesPastTheEnd(const QByteArray &file, quint16 tag)
{
    QByteArray damaged = file;
    const qsizetype entry = TiffEntryOf(file, tag);
    EXPECT_GE(entry, 0) << "tag " << tag;
    if (entry >= 0)
        qToLittleEndian<quint32>(quint32(file.size() - 4), damaged.data() + entry + 8);
    return damaged;
}

/// The file with the count of `tag`'s entry lessened by one: an array shorter than the strips.
QByteArray ArrayCutShort(const QByteArray &file, quint16 tag)
{
    QByteArray damaged = file;
    const qsizetype entry = TiffEntryOf(file, tag);
    EXPECT_GE(entry, 0) << "tag " << tag;
    if (entry >= 0)
        qToLittleEndian<quint32>(Little32(file, entry + 4) - 1, damaged.data() + entry + 4);
    return damaged;
}

/// @brief A whole file to damage, and the tags its pixels are made from.
struct DamageBase
{
    const char *what;
    TiffWriterLayout layout;
};

const DamageBase kDamageBases[] = {
    {"LZW RGB strips", {.compression = COMPRESSION_LZW}},
    {"16-bit Deflate RGB strips", {.bits = 16, .compression = COMPRESSION_ADOBE_DEFLATE}},
    {"uncompressed RGB tiles", {.tileWidth = 16, .tileHeight = 16}},
    {"Deflate RGB separate planes", {.compression = COMPRESSION_ADOBE_DEFLATE, .separate = true}},
    {"palette", AsPalette({})},
    {"JPEG YCbCr strips",
     {.photometric = PHOTOMETRIC_YCBCR, .compression = COMPRESSION_JPEG, .rowsPerStrip = 16, .smooth = true}},
};

/// How a picture shows: its pixels with alpha as they are seen, whatever its format.
QImage Shown(const Picture &picture)
{
    return picture.convertToFormat(QImage::Format_ARGB32);
}

/// The RGB picture of 8-bit samples that `sample(x, y, channel)` gives, of the damage bases' size.
Picture RgbPicture(const std::function<int(int x, int y, int channel)> &sample)
{
    const TiffWriterLayout layout;
    Picture picture(layout.width, layout.height, QImage::Format_RGB32);
    for (int y = 0; y < layout.height; ++y)
        for (int x = 0; x < layout.width; ++x)
            picture.setPixel(x, y, qRgb(sample(x, y, 0), sample(x, y, 1), sample(x, y, 2)));
    return picture;
}

/// @brief The picture a file shows once one entry of its first directory is removed: none, the whole
///        file's, or another that the file without the entry defines, made from the damaged file.
struct Removal
{
    quint16 tag;
    std::function<Picture(const QByteArray &damaged, const Picture &whole)> shows = {}; ///< empty: the whole file's
};

/// @brief A whole file, and what each removal of an entry gives where it opens: every other removal
///        refuses the file.
struct RemovalBase
{
    DamageBase base;
    std::vector<Removal> opens;
    std::function<void(TIFF *)> more = {};
};

std::vector<RemovalBase> RemovalBases()
{
    const Removal planar{TIFFTAG_PLANARCONFIG};         // contiguous by default, one plane for strips of one
    const Removal sampleFormat{TIFFTAG_SAMPLEFORMAT};   // unsigned integers by default
    const Removal compression{TIFFTAG_COMPRESSION};     // of an uncompressed file: none by default
    const Removal onePerPixel{TIFFTAG_SAMPLESPERPIXEL}; // one by default
    // The Deflate bytes of each plane's strips read as samples, as the file without a compression says:
    // incompressible samples compress to more bytes than they are, so every strip holds its rows.
    const Removal deflateAsSamples{
        TIFFTAG_COMPRESSION, [](const QByteArray &damaged, const Picture &) {
            const TiffWriterLayout layout;
            const int strips = (layout.height + layout.rowsPerStrip - 1) / layout.rowsPerStrip;
            return RgbPicture([&](int x, int y, int channel) {
                const quint32 strip =
                    TiffEntryValue(damaged, TIFFTAG_STRIPOFFSETS, channel * strips + y / layout.rowsPerStrip);
                return int(uchar(damaged[strip + y % layout.rowsPerStrip * layout.width + x]));
            });
        }};
    // Without the predictor the differences between neighbours are the samples.
    const Removal differences{TIFFTAG_PREDICTOR, [](const QByteArray &, const Picture &) {
                                  return RgbPicture([](int x, int y, int channel) {
                                      const uint32_t here = TiffSampleAt(x, y, channel, 8);
                                      return int(x == 0 ? here : (here - TiffSampleAt(x - 1, y, channel, 8)) & 0xFF);
                                  });
                              }};
    // Without its kind an extra sample is of unspecified kind, which is read as unassociated alpha: the
    // samples as written, shown straight. (Read as associated, a colour above its alpha is held to it.)
    const Removal straightAlpha{TIFFTAG_EXTRASAMPLES, [](const QByteArray &, const Picture &) {
                                    const TiffWriterLayout layout;
                                    Picture straight(layout.width, layout.height, QImage::Format_ARGB32);
                                    for (int y = 0; y < layout.height; ++y)
                                        for (int x = 0; x < layout.width; ++x)
                                            straight.setPixel(
                                                x, y,
                                                qRgba(int(TiffSampleAt(x, y, 0, 8)), int(TiffSampleAt(x, y, 1, 8)),
                                                      int(TiffSampleAt(x, y, 2, 8)), int(TiffSampleAt(x, y, 3, 8))));
                                    return straight;
                                }};
    // Without BitsPerSample a sample has one bit: each row is the first bits of its row's bytes in its strip.
    const Removal oneBitGrey{
        TIFFTAG_BITSPERSAMPLE, [](const QByteArray &damaged, const Picture &) {
            const TiffWriterLayout layout;
            const int rowBytes = (layout.width + 7) / 8;
            Picture picture(layout.width, layout.height, QImage::Format_RGB32);
            for (int y = 0; y < layout.height; ++y) {
                const quint32 strip = TiffEntryValue(damaged, TIFFTAG_STRIPOFFSETS, y / layout.rowsPerStrip);
                const qsizetype row = strip + y % layout.rowsPerStrip * rowBytes;
                for (int x = 0; x < layout.width; ++x)
                    picture.setPixel(x, y, uchar(damaged[row + x / 8]) >> (7 - x % 8) & 1 ? 0xFFFFFFFFu : 0xFF000000u);
            }
            return picture;
        }};
    // Every removal not listed refuses the file by what the file then declares, whatever libtiff says,
    // but RowsPerStrip's in a file of several strips, whose offsets then outnumber its strips: there only
    // libtiff's message refuses it, of the byte counts it works out instead for uncompressed strips
    // ("Bogus" or "Wrong "StripByteCounts""), of a JPEG strip of more rows than its frame ("Improper JPEG
    // strip/tile size"), or of CCITT data that ends before the strip's rows ("Premature EOL", which
    // refuses only where every message raised while pixels decode refuses but those that change no pixel).
    return {
        {kDamageBases[0], {planar, sampleFormat}},
        {kDamageBases[1], {planar, sampleFormat}},
        {kDamageBases[2], {compression, planar, sampleFormat}},
        {kDamageBases[3], {deflateAsSamples, sampleFormat}},
        {kDamageBases[4], {compression, onePerPixel, planar, sampleFormat}},
        // ReferenceBlackWhite as libtiff writes it is its default, and libjpeg makes the RGB besides.
        {kDamageBases[5], {planar, sampleFormat, {TIFFTAG_REFERENCEBLACKWHITE}}},
        {{"LZW RGB strips of horizontal differences", {.compression = COMPRESSION_LZW}},
         {planar, sampleFormat, differences},
         [](TIFF *tiff) { TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL); }},
        {{"RGB and associated alpha", {.samples = 4, .extraSample = EXTRASAMPLE_ASSOCALPHA}},
         {compression, planar, sampleFormat, straightAlpha}},
        // Blocks of 2 x 2 are the default; blocks of 4 x 2 read as those of 2 x 2 need more bytes than
        // each strip holds.
        {{"YCbCr 2 x 2 of 17 x 13",
          {.width = 17, .height = 13, .photometric = PHOTOMETRIC_YCBCR, .chromaSubsampling = 2}},
         {compression, planar, sampleFormat, {TIFFTAG_YCBCRSUBSAMPLING}}},
        {{"YCbCr 4 x 2 of 17 x 13",
          {.width = 17, .height = 13, .photometric = PHOTOMETRIC_YCBCR, .chromaSubsampling = 4, .chromaDown = 2}},
         {compression, planar, sampleFormat}},
        // The orientation is not applied.
        {{"16-bit grey turned", {.bits = 16, .samples = 1, .photometric = PHOTOMETRIC_MINISBLACK, .orientation = 3}},
         {compression, onePerPixel, planar, sampleFormat, oneBitGrey, {TIFFTAG_ORIENTATION}}},
        {{"CCITT G4",
          {.bits = 1, .samples = 1, .photometric = PHOTOMETRIC_MINISWHITE, .compression = COMPRESSION_CCITTFAX4}},
         {{TIFFTAG_BITSPERSAMPLE}, onePerPixel, planar, sampleFormat}},
    };
}

TEST(TiffDamage, EachTagRemovedGivesThePictureItDefinesOrNone)
{
    for (const RemovalBase &removals : RemovalBases()) {
        SCOPED_TRACE(removals.base.what);
        const QByteArray whole = TiffWriterFile(removals.base.layout, removals.more);
        const Picture expected = PictureOfFile(whole);
        ASSERT_FALSE(expected.isNull());
        for (int i = 0; i < EntryCount(whole); ++i) {
            const quint16 tag = TagOf(whole, i);
            SCOPED_TRACE(tag);
            const QByteArray damaged = WithoutEntry(whole, i);
            const Picture decoded = DecodedAlike(damaged);
            const auto removal = std::find_if(removals.opens.begin(), removals.opens.end(),
                                              [tag](const Removal &opens) { return opens.tag == tag; });
            if (removal == removals.opens.end()) {
                EXPECT_TRUE(decoded.isNull());
                continue;
            }
            ASSERT_FALSE(decoded.isNull());
            const Picture shows = removal->shows ? removal->shows(damaged, expected) : expected;
            EXPECT_TRUE(Shown(decoded) == Shown(shows));
        }
    }
}

TEST(TiffDamage, AStripOrTileWithoutBytesOrOutsideTheFileDoesNotDecode)
{
    for (const DamageBase &base : kDamageBases) {
        SCOPED_TRACE(base.what);
        const QByteArray whole = TiffWriterFile(base.layout);
        const bool tiles = base.layout.tileWidth > 0;
        const quint16 offsets = tiles ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS;
        const quint16 counts = tiles ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS;
        const int last = int(Little32(whole, TiffEntryOf(whole, counts) + 4)) - 1;
        const std::pair<const char *, QByteArray> damages[] = {
            {"the first byte count 0", WithTiffEntryValue(whole, counts, 0, 0)},
            {"the last byte count 0", WithTiffEntryValue(whole, counts, 0, last)},
            {"an offset 0", WithTiffEntryValue(whole, offsets, 0, 1)},
            {"an offset 0 and its count 0", WithTiffEntryValue(WithTiffEntryValue(whole, counts, 0, 1), offsets, 0, 1)},
            {"the last past the end", WithTiffEntryValue(whole, offsets, quint32(whole.size() - 1), last)},
            {"the offsets cut short", ArrayCutShort(whole, offsets)},
            {"the byte counts cut short", ArrayCutShort(whole, counts)},
            {"the offsets past the end", ValuesPastTheEnd(whole, offsets)},
            {"the byte counts past the end", ValuesPastTheEnd(whole, counts)},
        };
        for (const auto &[what, file] : damages) {
            SCOPED_TRACE(what);
            EXPECT_TRUE(DecodedAlike(file).isNull());
        }
        // An uncompressed strip or tile whose byte count falls short of its rows: the bytes past the
        // count, though they lie in the file, are not its own.
        for (const int shortOne : {0, last}) {
            SCOPED_TRACE(shortOne);
            if (base.layout.compression == COMPRESSION_NONE) {
                EXPECT_TRUE(DecodedAlike(WithTiffEntryValue(whole, counts, TiffEntryValue(whole, counts, shortOne) - 1,
                                                            shortOne))
                                .isNull());
            }
        }
    }
}

TEST(TiffDamage, NeededValuesPastTheEndRefuseTheFileAndMetadataPastTheEndDoesNot)
{
    const QByteArray text(300, 'x');
    const auto metadata = [&text](TIFF *tiff) {
        TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, text.constData());
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(text.size()), text.constData());
        TIFFSetField(tiff, TIFFTAG_XMLPACKET, uint32_t(text.size()), text.constData());
        TIFFSetField(tiff, TIFFTAG_COPYRIGHT, text.constData());
    };
    const TiffWriterLayout rgb{.compression = COMPRESSION_LZW};
    QByteArray whole = TiffWriterFile(rgb, metadata);
    // A tag number no reader knows, above every other so that the directory stays in order.
    qToLittleEndian<quint16>(65000, whole.data() + TiffEntryOf(whole, TIFFTAG_COPYRIGHT));
    const Picture expected = PictureOfFile(whole);
    ASSERT_FALSE(expected.isNull());
    for (const quint16 tag :
         {quint16(TIFFTAG_IMAGEDESCRIPTION), quint16(TIFFTAG_ICCPROFILE), quint16(TIFFTAG_XMLPACKET), quint16(65000)}) {
        SCOPED_TRACE(tag);
        EXPECT_TRUE(DecodedAlike(ValuesPastTheEnd(whole, tag)) == expected);
    }
    const QByteArray palette = TiffWriterFile(AsPalette({}));
    const QByteArray jpeg = TiffWriterFile({.compression = COMPRESSION_JPEG, .rowsPerStrip = 16, .smooth = true});
    const std::pair<const char *, QByteArray> needed[] = {
        {"bits per sample", ValuesPastTheEnd(whole, TIFFTAG_BITSPERSAMPLE)},
        {"colour map", ValuesPastTheEnd(palette, TIFFTAG_COLORMAP)},
        {"JPEG tables", ValuesPastTheEnd(jpeg, TIFFTAG_JPEGTABLES)},
    };
    for (const auto &[what, file] : needed) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(DecodedAlike(file).isNull());
    }
}

} // namespace

namespace {

/// `jpeg` without its scan `index` (from 0): the bytes from its FF DA to the next scan's.
QByteArray WithoutScan(const QByteArray &jpeg, int index)
{
    std::vector<qsizetype> scans;
    for (qsizetype at = jpeg.indexOf("\xFF\xDA"); at >= 0; at = jpeg.indexOf("\xFF\xDA", at + 2))
        scans.push_back(at);
    EXPECT_GT(scans.size(), std::size_t(index + 1));
    QByteArray cut = jpeg;
    cut.remove(scans[std::size_t(index)], scans[std::size_t(index) + 1] - scans[std::size_t(index)]);
    return cut;
}

TEST(TiffJpegStrips, AStripWhoseScansLeaveAComponentOutDoesNotDecode)
{
    constexpr int kSide = 32;
    const QByteArray whole = LibjpegJpeg(Gradient(kSide, kSide), {.scanPerComponent = true});
    const Picture expected = PictureOfFile(JpegStripFile(whole, kSide));
    ASSERT_EQ(expected.size(), QSize(kSide, kSide));
    EXPECT_TRUE(PictureOfFile(JpegStripFile(WithoutScan(whole, 1), kSide)).isNull());
}

TEST(TiffJpegStrips, TheProbeCountsTheCoefficientsAStripOfManyScansKeeps)
{
    constexpr int kSide = 256;
    const QByteArray oneScan = LibjpegJpeg(Gradient(kSide, kSide), {});
    const QByteArray scans = LibjpegJpeg(Gradient(kSide, kSide), {.scanPerComponent = true});
    QBuffer header;
    header.setData(scans);
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    const std::optional<JpegFrame> frame = JpegDeclaredFrame(header);
    ASSERT_TRUE(frame.has_value());
    ASSERT_GT(JpegCoefficientBytes(*frame), 0);
    const auto declared = [](const QByteArray &jpeg) {
        QBuffer file;
        file.setData(JpegStripFile(jpeg, kSide));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return DeclaredTiff(file).value_or(TiffDeclaration{}).decoderBytes;
    };
    // The strips' compressed bytes are counted once: libtiff decodes them from the buffer their scans
    // are looked at in.
    EXPECT_EQ(declared(scans) - declared(oneScan),
              JpegCoefficientBytes(*frame) + qint64(scans.size()) - qint64(oneScan.size()));
}

TEST(TiffJpegStrips, AStripWhoseHeaderTheProbeDidNotReadKeepsNoMoreThanThoseItDid)
{
    // More strips at offsets of their own than the probe reads the headers of, the last of many scans.
    constexpr int kWidth = 16;
    constexpr int kRows = 16;
    const QByteArray oneScan = LibjpegJpeg(Gradient(kWidth, kRows), {});
    const QByteArray scans = LibjpegJpeg(Gradient(kWidth, kRows), {.scanPerComponent = true});
    std::vector<QByteArray> strips(100, oneScan);
    const QByteArray plain = JpegStripsFile(strips, kWidth, kRows);
    strips.back() = scans;
    const QByteArray lastOfManyScans = JpegStripsFile(strips, kWidth, kRows);
    EXPECT_EQ(OpenedAsFile(plain).failure, OpenFailure::None);
    const DecodedPicture decoded = OpenedAsFile(lastOfManyScans);
    EXPECT_EQ(decoded.failure, OpenFailure::DoesNotDecode);
    EXPECT_TRUE(decoded.picture.isNull());
    // Where the probe reads every header, it counts them.
    strips.resize(8);
    EXPECT_EQ(OpenedAsFile(JpegStripsFile(strips, kWidth, kRows)).failure, OpenFailure::None);
}

/// @brief A file on a device that reads as `size` bytes, those of `bytes` and zeros after them, as a
///        sparse file reads; it counts the bytes read from it.
class SparseFile : public QIODevice
{
public:
    SparseFile(QByteArray bytes, qint64 size) : myBytes(std::move(bytes)), mySize(size)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 size() const override { return mySize; }
    bool isSequential() const override { return false; }
    qint64 bytesRead = 0;

protected:
    qint64 readData(char *data, qint64 most) override
    {
        const qint64 count = std::clamp<qint64>(mySize - pos(), 0, most);
        const qint64 held = std::clamp<qint64>(myBytes.size() - pos(), 0, count);
        std::memcpy(data, myBytes.constData() + pos(), std::size_t(held));
        std::memset(data + held, 0, std::size_t(count - held));
        bytesRead += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray myBytes;
    qint64 mySize;
};

/// The head of a classic little-endian TIFF file: its header and one directory right after it, of
/// `entries` (tag, type, count, value or offset each), with no next directory.
QByteArray ClassicTiffHead(const std::vector<std::array<quint32, 4>> &entries)
{
    QByteArray file("II*\0\x08\0\0\0", 8);
    const auto put = [&file](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file += char((value >> (8 * i)) & 0xFF);
    };
    put(quint32(entries.size()), 2);
    for (const auto &[number, type, count, value] : entries) {
        put(number, 2);
        put(type, 2);
        put(count, 4);
        put(value, 4);
    }
    put(0, 4);
    return file;
}

/// The head of a grey TIFF file of `strips` one-row JPEG strips 16 wide that all lie at one region of
/// `region` bytes right after the head: its directory, offsets and byte counts.
QByteArray StripsSharingOneRegion(quint32 strips, quint32 region)
{
    const quint32 offsets = 8 + 2 + 12 * 9 + 4;
    const quint32 counts = offsets + 4 * strips;
    const quint32 at = counts + 4 * strips;
    // A single strip's offset and byte count stand in the directory itself.
    QByteArray file = ClassicTiffHead({
        {256, 3, 1, 16},
        {257, 4, 1, strips},
        {258, 3, 1, 8},
        {259, 3, 1, 7},
        {262, 3, 1, 1},
        {273, 4, strips, strips == 1 ? at : offsets},
        {277, 3, 1, 1},
        {278, 4, 1, 1},
        {279, 4, strips, strips == 1 ? region : counts},
    });
    const auto put32 = [&file](quint32 value) {
        file += QByteArray(4, '\0');
        qToLittleEndian(value, file.data() + file.size() - 4);
    };
    for (quint32 i = 0; i < strips; ++i)
        put32(at);
    for (quint32 i = 0; i < strips; ++i)
        put32(region);
    return file;
}

/// A grey TIFF file of `strips` one-row JPEG strips 16 wide that all lie at one region of `region` bytes
/// at its end, whose frame header follows an application segment of 5 KB; its bytes up to the frame
/// header.
QByteArray StripsOverOneRegion(quint32 strips, quint32 region)
{
    QByteArray jpeg = QByteArray::fromHex("FFD8FFE1138A") + QByteArray(5000, '\0');
    jpeg += QByteArray::fromHex("FFC0000B08000100100101110000");
    return StripsSharingOneRegion(strips, region) + jpeg;
}

TEST(TiffJpegStrips, TheProbeReadsABoundedNumberOfBytesWhateverTheStripsDeclare)
{
    constexpr qint64 kMostRead = 2 << 20;
    // clang-format off
    const std::tuple<const char *, quint32, quint32> cases[] = {
        {"strips at one region", 2000, 1 << 20},
        {"one strip of 256 MB",  1,    256 << 20},
    };
    // clang-format on
    for (const auto &[what, strips, region] : cases) {
        SCOPED_TRACE(what);
        const QByteArray head = StripsOverOneRegion(strips, region);
        const qint64 at = head.size() - (5006 + 13);
        SparseFile file(head, at + region);
        ASSERT_TRUE(DeclaredTiff(file).has_value());
        EXPECT_LT(file.bytesRead, kMostRead);
    }
}

/// A 16 x 16 grey TIFF file of one uncompressed strip and `tags` tags from `firstTag` on, each of type
/// `type` and `tagBytes` long, all at its end; its bytes up to their values.
QByteArray GreyWithTagsAtTheEnd(quint16 firstTag, int tags, quint32 tagBytes, quint16 type = TIFF_UNDEFINED)
{
    constexpr quint32 kSide = 16;
    const quint32 pixelsAt = 8 + 2 + 12 * (9 + quint32(tags)) + 4;
    const quint32 tagsAt = pixelsAt + kSide * kSide;
    // clang-format off
    std::vector<std::array<quint32, 4>> entries = {
        {256, 3, 1, kSide}, {257, 3, 1, kSide}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 1},
        {273, 4, 1, pixelsAt}, {277, 3, 1, 1}, {278, 3, 1, kSide}, {279, 4, 1, kSide * kSide},
    };
    // clang-format on
    for (int i = 0; i < tags; ++i)
        entries.push_back({quint32(firstTag + i), type, tagBytes / quint32(TIFFDataWidth(TIFFDataType(type))), tagsAt});
    QByteArray file = ClassicTiffHead(entries);
    for (quint32 i = 0; i < kSide * kSide; ++i)
        file += char(i);
    return file;
}

/// What libtiff may read of a file as it opens it: 64 MB, and the read window the last read fills.
constexpr qint64 kMostReadOpening = (qint64(64) << 20) + (256 << 10);
/// How much the peak memory may grow while a file is probed whose tags libtiff passes over: twice the
/// 16 MB libtiff may allocate at once, as it holds a value and grows it.
constexpr long kMostGrowthPassingOverKb = 32 << 10;

// libtiff reads every tag's value whole as it opens a file: unbounded, a picture of a few pixels with
// a Photoshop document's layers, or private tags, of hundreds of megabytes would take as much in its
// probe, and read as much for each. Such a tag is passed over, and the picture opens; libtiff reads the
// first 11 MB of each, and once their reads reach what libtiff may read as it opens a file, it passes
// over the rest without reading them.
TEST(TiffMemory, TagsOfHundredsOfMegabytesArePassedOverAndThePictureOpens)
{
    constexpr quint32 kTagBytes = 256 << 20;
    // clang-format off
    const std::tuple<const char *, quint16, int, bool> cases[] = {
        {"a Photoshop document's layers", TIFFTAG_IMAGESOURCEDATA, 1,  true},
        {"a private tag",                 65000,                   1,  true},
        {"five private tags",             65000,                   5,  true},
        {"forty private tags",            65000,                   40, true},
    };
    // clang-format on
    for (const auto &[what, firstTag, tags, opens] : cases) {
        SCOPED_TRACE(what);
        const QByteArray head = GreyWithTagsAtTheEnd(firstTag, tags, kTagBytes);
        SparseFile device(head, head.size() + qint64(kTagBytes));
        EXPECT_EQ(DeclaredTiff(device).has_value(), opens);
        EXPECT_LE(device.bytesRead, kMostReadOpening);

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("tagged.tif"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(head), head.size());
        ASSERT_TRUE(file.resize(head.size() + qint64(kTagBytes)));
        file.close();
        PictureProbe probe;
        const long grown = PeakMemoryGrowthKb([&] { probe = ProbePictureFile(path); });
        if (!kAddressSanitizer) {
            EXPECT_LT(grown, kMostGrowthPassingOverKb);
        }
        if (!opens) {
            EXPECT_EQ(probe.failure, OpenFailure::DoesNotDecode);
            continue;
        }
        ASSERT_EQ(probe.failure, OpenFailure::None);
        const DecodedPicture decoded = DecodePictureFile(path, probe.bytes);
        ASSERT_EQ(decoded.failure, OpenFailure::None);
        const QImage grey = decoded.picture.convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(grey.constScanLine(y)[x], uchar(y * 16 + x)) << x << "," << y;
    }
}

/// A grey TIFF file of the largest sides in 16 x 16 tiles, over four million of them, whose offsets
/// and byte counts follow its directory; its bytes up to them.
QByteArray GreyInTheSmallestTiles()
{
    constexpr quint32 kSide = 32767;
    constexpr quint32 kTiles = ((kSide + 15) / 16) * ((kSide + 15) / 16);
    constexpr quint32 kOffsetsAt = 8 + 2 + 12 * 10 + 4;
    // clang-format off
    return ClassicTiffHead({
        {256, 4, 1, kSide}, {257, 4, 1, kSide}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 1},
        {277, 3, 1, 1}, {322, 3, 1, 16}, {323, 3, 1, 16}, {324, 4, kTiles, kOffsetsAt},
        {325, 4, kTiles, kOffsetsAt + 4 * kTiles},
    });
    // clang-format on
}

// libtiff holds every tile's offset and byte count: a picture in millions of tiles would take tens of
// megabytes in its probe before any question. Past the bound on what libtiff allocates at once, it is
// refused within it.
TEST(TiffMemory, AFileOfMoreTilesThanLibtiffMayHoldIsRefusedWithinTheBound)
{
    const QByteArray head = GreyInTheSmallestTiles();
    const qint64 tiles = qint64(2048) * 2048;
    SparseFile device(head, head.size() + 8 * tiles);
    std::optional<TiffDeclaration> declared;
    const long grown = PeakMemoryGrowthKb([&] { declared = DeclaredTiff(device); });
    EXPECT_FALSE(declared.has_value());
    if (!kAddressSanitizer) {
        EXPECT_LT(grown, kMostGrowthPassingOverKb);
    }
}

/// A grey TIFF file of `strips` one-row JPEG strips that all point at one stream: `jpeg` with `padding`
/// application segments of 64 KB after its start marker.
QByteArray GreyStripsSharingOneStream(const QByteArray &jpeg, int padding, quint32 strips)
{
    QByteArray stream = jpeg.first(2);
    for (int i = 0; i < padding; ++i)
        stream += QByteArray("\xFF\xE1\xFF\xFF", 4) + QByteArray(0xFFFF - 2, '\0');
    stream += jpeg.sliced(2);
    return StripsSharingOneRegion(strips, quint32(stream.size())) + stream;
}

// Strips that share their bytes open, as some writers' blank strips do; strips that all point at one
// large region would have the decode read it again for each, for minutes on a file of a few megabytes.
TEST(TiffJpegStrips, StripsSharingTheirBytesOpenUnlessTheyReadFarMoreThanTheFileHolds)
{
    const QByteArray row = LibjpegJpeg(Gradient(16, 1), {.stored = JCS_GRAYSCALE, .lumaH = 1, .lumaV = 1});
    const DecodedPicture blank = OpenedAsFile(GreyStripsSharingOneStream(row, 0, 2000));
    ASSERT_EQ(blank.failure, OpenFailure::None);
    ASSERT_EQ(blank.picture.size(), QSize(16, 2000));
    const QImage rows = blank.picture.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 1; y < rows.height(); ++y)
        ASSERT_EQ(std::memcmp(rows.constScanLine(y), rows.constScanLine(0), 16), 0) << y;

    // 300 strips over 4 MB: 1.2 GB to read.
    const DecodedPicture region = OpenedAsFile(GreyStripsSharingOneStream(row, 64, 300));
    EXPECT_EQ(region.failure, OpenFailure::DoesNotDecode);
}

} // namespace

namespace {

/// Decodes the picture file at `path` within what its probe counts, on a fresh peak memory mark, and
/// ends the process: status 0 when it decoded and the peak grew by no more than that count. Meant for a
/// process of its own (a death test), whose peak no other test has raised.
[[noreturn]] void ExitAfterDecodingWithinItsProbe(const QString &path)
{
    const PictureProbe probe = ProbePictureFile(path);
    DecodedPicture decoded;
    const long grown = PeakMemoryGrowthKb([&] { decoded = DecodePictureFile(path, probe.bytes); });
    std::fprintf(stderr, "probe counted %lld kB, peak grew by %ld kB\n", probe.bytes / 1024, grown);
    std::fflush(stderr);
    std::_Exit(probe.failure == OpenFailure::None && decoded.failure == OpenFailure::None && grown >= 0 &&
                       grown <= probe.bytes / 1024
                   ? 0
                   : 1);
}

TEST(TiffMemory, AOneStripPictureDecodesWithinWhatItsProbeCounts)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the sanitizer keeps memory of its own beside each allocation";
    // 6000 x 4000 RGB pixels in one LZW strip: a file whose one strip decodes to 72 MB.
    TiffWriterLayout layout{.width = 6000, .height = 4000, .compression = COMPRESSION_LZW, .smooth = true};
    layout.rowsPerStrip = layout.height;
    const FileOfBytes file(TiffWriterFile(layout));
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitAfterDecodingWithinItsProbe(file.path()), testing::ExitedWithCode(0), "");
}

} // namespace

namespace {

/// What libjpeg makes of the JPEG stream `jpeg` as RGB, its chroma upsampled by repeating each sample
/// over its block, without smoothing (djpeg -nosmooth).
Picture UnsmoothedLibjpegDecoded(const QByteArray &jpeg)
{
    jpeg_decompress_struct decoder{};
    jpeg_error_mgr errors{};
    decoder.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decoder);
    jpeg_mem_src(&decoder, reinterpret_cast<const unsigned char *>(jpeg.constData()), jpeg.size());
    jpeg_read_header(&decoder, TRUE);
    decoder.out_color_space = JCS_EXT_BGRX;
    decoder.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&decoder);
    Picture picture(int(decoder.output_width), int(decoder.output_height), QImage::Format_RGB32);
    while (decoder.output_scanline < decoder.output_height) {
        JSAMPROW row = picture.scanLine(int(decoder.output_scanline));
        jpeg_read_scanlines(&decoder, &row, 1);
    }
    jpeg_finish_decompress(&decoder);
    jpeg_destroy_decompress(&decoder);
    return picture;
}

/// The most any channel of a pixel of `a` differs from `b`'s; 256 where their sizes differ.
int MostApart(const Picture &a, const Picture &b)
{
    if (a.size() != b.size())
        return 256;
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = PixelAt(a, x, y);
            const QRgb q = PixelAt(b, x, y);
            most = std::max(
                {most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return most;
}

// libtiff hands the old-style stream's samples over as stored, a Cb and a Cr a block of 2 x 2, which
// the reader spreads over their block as libjpeg's upsampling without smoothing does; libjpeg's
// smoothing interpolates between blocks, and on a picture that changes from each pixel to the next
// lands tens of levels away. The colours are worked out by libtiff's rounding, not libjpeg's: within 3.
// libtiff calls the compression deprecated on every such file, a message that changes no pixel.
TEST(TiffOldStyleJpeg, APictureOfAnySizeShowsItsJpegStreamAsLibjpegUpsamplesItWithoutSmoothing)
{
    for (const QSize size : {QSize(17, 13), QSize(33, 7), QSize(16, 16), QSize(1, 1)}) {
        SCOPED_TRACE(size.width());
        SCOPED_TRACE(size.height());
        const QByteArray jpeg = LibjpegJpeg(NoisePicture(size.width(), size.height(), 7), Encoding{});
        const Picture decoded = DecodedAlike(OldStyleJpegFile(jpeg, size.width(), size.height()));
        ASSERT_FALSE(decoded.isNull());
        EXPECT_LE(MostApart(Module1::ConvertPictureTo32Bit(decoded), UnsmoothedLibjpegDecoded(jpeg)), 3);
    }
}

// A stream whose luma is sampled more often down than across (1 x 2, 1 x 4, 2 x 4) has blocks TIFF's
// subsampling values do not allow; libtiff says so, and hands them over as it does 2 x 2 blocks.
TEST(TiffOldStyleJpeg, LumaSampledMoreDownThanAcrossShowsItsJpegStreamAsLibjpegUpsamplesItWithoutSmoothing)
{
    for (const auto &[across, down] : {std::pair(1, 2), std::pair(1, 4), std::pair(2, 4)})
        for (const QSize size : {QSize(40, 30), QSize(17, 13)})
            // Without the subsampling tag, and with one that says the stream's.
            for (const std::pair<int, int> &tag : {std::pair(0, 0), std::pair(across, down)}) {
                SCOPED_TRACE(testing::Message() << across << " x " << down << ", " << size.width() << " x "
                                                << size.height() << ", tag " << tag.first << " x " << tag.second);
                const QByteArray jpeg =
                    LibjpegJpeg(NoisePicture(size.width(), size.height(), 11), {.lumaH = across, .lumaV = down});
                const Picture decoded = DecodedAlike(OldStyleJpegFile(jpeg, size.width(), size.height(), tag));
                ASSERT_FALSE(decoded.isNull());
                EXPECT_LE(MostApart(Module1::ConvertPictureTo32Bit(decoded), UnsmoothedLibjpegDecoded(jpeg)), 3);
            }
}

/// `jpeg` without its frame header: old-style JPEG then takes the subsampling its tag says.
QByteArray WithoutFrameHeader(const QByteArray &jpeg)
{
    const qsizetype at = jpeg.indexOf("\xFF\xC0");
    if (at < 0)
        return jpeg;
    const int length = uchar(jpeg[at + 2]) << 8 | uchar(jpeg[at + 3]);
    return jpeg.left(at) + jpeg.mid(at + 2 + length);
}

// libtiff says the same of the values a subsampling tag gives where the stream has no frame header to
// correct them ("Subsampling values [1,3] are not allowed in TIFF"). Values TIFF has no blocks for still
// refuse the file: libtiff refuses them as it opens it ("Invalid YCbCr subsampling"), before its decode
// would ("Invalid subsampling values").
TEST(TiffOldStyleJpeg, SubsamplingValuesTiffHasNoBlocksForAreRefused)
{
    const QByteArray jpeg = WithoutFrameHeader(LibjpegJpeg(NoisePicture(24, 32, 5), Encoding{}));
    for (const auto &tag : {std::pair(1, 3), std::pair(3, 3), std::pair(0, 1), std::pair(3, 4)}) {
        SCOPED_TRACE(testing::Message() << "tag " << tag.first << " x " << tag.second);
        EXPECT_TRUE(PictureOfFile(OldStyleJpegFile(jpeg, 24, 32, tag)).isNull());
    }
}

} // namespace

namespace {

/// @brief A file of the sweep of what libtiff may read as it opens a file.
struct SweptFile
{
    const char *what;
    QByteArray bytes;
    /// From this bound on the file opens; below 0, from three times its size on.
    qint64 opensFrom = -1;
};

/// An entry of a classic little-endian directory: tag, type, count, value or offset.
using TiffEntry = std::array<quint32, 4>;

/// The classic little-endian TIFF `file` with `data` after its end and the entries `entries` makes,
/// given where `data` lies, added to its first directory, which is written anew after them in the order
/// of its tags.
QByteArray WithTagsAdded(const QByteArray &file, const QByteArray &data,
                         const std::function<std::vector<TiffEntry>(quint32 dataAt)> &entries)
{
    QByteArray bytes = file;
    const quint32 directory = qFromLittleEndian<quint32>(bytes.constData() + 4);
    const quint16 count = qFromLittleEndian<quint16>(bytes.constData() + directory);
    std::vector<TiffEntry> all;
    for (quint16 i = 0; i < count; ++i) {
        const char *entry = bytes.constData() + directory + 2 + 12 * i;
        all.push_back({qFromLittleEndian<quint16>(entry), qFromLittleEndian<quint16>(entry + 2),
                       qFromLittleEndian<quint32>(entry + 4), qFromLittleEndian<quint32>(entry + 8)});
    }
    bytes += QByteArray(bytes.size() % 2, '\0');
    const auto dataAt = quint32(bytes.size());
    bytes += data;
    bytes += QByteArray(bytes.size() % 2, '\0');
    const std::vector<TiffEntry> more = entries(dataAt);
    all.insert(all.end(), more.begin(), more.end());
    std::sort(all.begin(), all.end(), [](const TiffEntry &a, const TiffEntry &b) { return a[0] < b[0]; });
    qToLittleEndian<quint32>(quint32(bytes.size()), bytes.data() + 4);
    const QByteArray head = ClassicTiffHead(all);
    return bytes + head.sliced(8);
}

/// `tags` tags from `firstTag` on, of type UNDEFINED, `bytes` long each, all at `at`.
std::vector<TiffEntry> TagsAt(quint32 firstTag, int tags, quint32 bytes, quint32 at)
{
    std::vector<TiffEntry> entries;
    for (int i = 0; i < tags; ++i)
        entries.push_back({firstTag + quint32(i), TIFF_UNDEFINED, bytes, at});
    return entries;
}

/// Pictures of many strips whose pixel tags libtiff reads after tags far larger than the sweep's bounds,
/// numbered before them (a description, tags below the samples' sizes) and after them (private tags):
/// only what those spend of the bound is passed over. And tags whose data starts inside the file and runs
/// past its end, before a tag the pixels are refused without: each spends what the file holds of it.
std::vector<SweptFile> FilesOfTagsBeforeAndAfterThePixels()
{
    constexpr quint32 kBig = 40 << 10;
    const QByteArray big(kBig, 'd');
    const auto description = [&big](TIFF *tiff) { TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, big.constData()); };
    const auto bigBeforeAndAfter = [&big](const QByteArray &file) {
        return WithTagsAdded(file, big, [](quint32 at) {
            std::vector<TiffEntry> entries = TagsAt(200, 2, kBig, at);
            const std::vector<TiffEntry> after = TagsAt(65000, 2, kBig, at);
            entries.insert(entries.end(), after.begin(), after.end());
            return entries;
        });
    };
    const TiffWriterLayout strips{.width = 24, .height = 40, .compression = COMPRESSION_LZW, .rowsPerStrip = 1};
    TiffWriterLayout planes = strips;
    planes.separate = true;
    const TiffWriterLayout palette = AsPalette(strips);
    TiffWriterLayout bigEndian = strips;
    bigEndian.bigEndian = true;
    TiffWriterLayout bigTiff = strips;
    bigTiff.bigTiff = true;
    // Eight tags of 1 MB that start 16 bytes before the file's end, before a white point: the directory
    // comes last, so the file is made twice, the second time with its end known.
    const QByteArray whole = TiffWriterFile({.width = 24, .height = 20});
    const auto pastTheEnd = [&whole](quint32 end) {
        return WithTagsAdded(whole, QByteArray(16, 'w'), [end](quint32 at) {
            std::vector<TiffEntry> entries = TagsAt(100, 8, 1 << 20, end - 16);
            entries.push_back({TIFFTAG_WHITEPOINT, TIFF_RATIONAL, 2, at});
            return entries;
        });
    };
    const QByteArray runningPastTheEnd = pastTheEnd(quint32(pastTheEnd(0).size()));
    // As old-style JPEG whose tags of 1 MB start at its stream and run past the file's end.
    std::vector<OldStyleJpegEntry> atTheStream;
    for (quint16 tag = 100; tag < 108; ++tag)
        atTheStream.push_back({tag, TIFF_UNDEFINED, 1 << 20, 8});
    const QByteArray jpeg = LibjpegJpeg(NoisePicture(24, 20, 5), Encoding{});
    // Old-style JPEG of full chroma without its subsampling tag, whose header follows more application
    // segments than it reads free of the bound: it learns the chroma from a read of the bound's, and says
    // nothing when that gives nothing.
    const QByteArray fullChroma = LibjpegJpeg(NoisePicture(24, 20, 5), {.lumaH = 1, .lumaV = 1});
    QByteArray padded = fullChroma.first(2);
    for (int i = 0; i < 17; ++i)
        padded += QByteArray("\xFF\xE1\xFF\xFF", 4) + QByteArray(0xFFFF - 2, '\0');
    padded += fullChroma.sliced(2);
    // Each opens once the bound holds its directory and its small values, whatever the big tags take.
    constexpr qint64 kSmall = 8 << 10;
    return {
        {"LZW strips, big tags before and after", bigBeforeAndAfter(TiffWriterFile(strips, description)), kSmall},
        {"LZW planes, big tags before and after", bigBeforeAndAfter(TiffWriterFile(planes, description)), kSmall},
        {"palette, big tags before its colour map", bigBeforeAndAfter(TiffWriterFile(palette, description)), kSmall},
        {"big-endian strips, a big description", TiffWriterFile(bigEndian, description), kSmall},
        {"BigTIFF strips, a big description", TiffWriterFile(bigTiff, description), kSmall},
        {"tags running past the end before a white point", runningPastTheEnd, kSmall},
        {"old-style JPEG, tags from its stream past the end", OldStyleJpegFile(jpeg, 24, 20, {2, 2}, atTheStream)},
        {"old-style JPEG of full chroma, its header after 1 MB", OldStyleJpegFile(padded, 24, 20, {0, 0}), kSmall},
    };
}

/// Small files of every compression, and an old-style JPEG whose 64 private tags declare 1 MB each with
/// nothing behind them: old-style JPEG reads its stream as its layout is read.
std::vector<SweptFile> FilesOfEveryCompression()
{
    const QByteArray jpeg = LibjpegJpeg(NoisePicture(24, 20, 5), Encoding{});
    std::vector<OldStyleJpegEntry> empty;
    for (quint16 tag = 65000; tag < 65064; ++tag)
        empty.push_back({tag, TIFF_UNDEFINED, 1 << 20, 0x7FFF0000});
    // Without its subsampling tag, old-style JPEG learns the stream's by reading it, and says nothing
    // when that read gives nothing: it would take the default, which this stream's is not.
    const QByteArray fullChroma = LibjpegJpeg(NoisePicture(24, 20, 5), {.lumaH = 1, .lumaV = 1});
    std::vector<SweptFile> files = {
        {"old-style JPEG", OldStyleJpegFile(jpeg, 24, 20)},
        {"old-style JPEG with tags of no data", OldStyleJpegFile(jpeg, 24, 20, {2, 2}, empty)},
        {"old-style JPEG of full chroma without its subsampling tag", OldStyleJpegFile(fullChroma, 24, 20, {0, 0})},
    };
    // clang-format off
    const std::pair<const char *, TiffWriterLayout> layouts[] = {
        {"uncompressed", {.width = 24, .height = 20}},
        {"LZW",          {.width = 24, .height = 20, .compression = COMPRESSION_LZW}},
        {"Deflate",      {.width = 24, .height = 20, .compression = COMPRESSION_ADOBE_DEFLATE}},
        {"PackBits",     {.width = 24, .height = 20, .compression = COMPRESSION_PACKBITS}},
        {"JPEG", {.width = 24, .height = 20, .photometric = PHOTOMETRIC_YCBCR, .compression = COMPRESSION_JPEG, .rowsPerStrip = 16, .smooth = true}},
        {"LZW tiles",    {.width = 24, .height = 20, .compression = COMPRESSION_LZW, .tileWidth = 16, .tileHeight = 16}},
        {"LZW planes",   {.width = 24, .height = 20, .compression = COMPRESSION_LZW, .separate = true}},
    };
    // clang-format on
    for (const auto &[what, layout] : layouts)
        files.push_back({what, TiffWriterFile(layout)});
    return files;
}

/// Opens and decodes each of `files` with libtiff allowed to read, as it opens it, from nothing to past
/// what it reads, a few hundred bytes more at each step, and ends the process: status 0 when every
/// open and decode gave the file's own picture or none, and each opened at the end. Meant for a process
/// of its own (a death test): libtiff's assertions end the process.
[[noreturn]] void ExitAfterOpeningUnderEveryBound(const std::vector<SweptFile> &files)
{
    // Every few hundred bytes through the directories and the first values, where each read differs;
    // beyond, through tags far larger than the bound, a few dozen points tell as much.
    constexpr qint64 kStep = 101;
    constexpr qint64 kFinely = 8 << 10;
    int wrong = 0;
    for (const SweptFile &file : files) {
        QBuffer device;
        device.setData(file.bytes);
        device.open(QIODevice::ReadOnly);
        const DecodedPicture whole = DecodeTiff(device, kNoMemoryBound);
        const qint64 most = 3 * file.bytes.size() + (4 << 10);
        const qint64 coarse = std::max(kStep, most / 48);
        for (qint64 budget = 0; budget <= most + kStep; budget += budget < kFinely ? kStep : coarse) {
            device.seek(0);
            const std::optional<TiffDeclaration> declared = DeclaredTiff(device, budget);
            device.seek(0);
            const DecodedPicture decoded = DecodeTiff(device, kNoMemoryBound, budget);
            // The probe's verdict is the decode's: a file the probe passes that does not decode, or the
            // other way round, was read differently.
            const bool right =
                declared.has_value() == (decoded.failure == OpenFailure::None) &&
                (!declared || (declared->size == whole.picture.size() && declared->format == whole.picture.format())) &&
                (decoded.failure == OpenFailure::DoesNotDecode ||
                 (decoded.failure == OpenFailure::None && decoded.picture == whole.picture));
            const qint64 opensFrom = file.opensFrom < 0 ? most : file.opensFrom;
            const bool opensAtTheEnd = budget < opensFrom || (declared && decoded.failure == OpenFailure::None);
            if (whole.failure != OpenFailure::None || !right || !opensAtTheEnd) {
                std::fprintf(stderr, "%s, %lld bytes: wrong\n", file.what, budget);
                ++wrong;
            }
        }
    }
    std::fflush(stderr);
    std::_Exit(wrong == 0 ? 0 : 1);
}

// libtiff asserts on some reads that give neither a count nor 0 (old-style JPEG reading its stream as
// the layout is read): wherever what it may read runs out, the file opens with its own picture or is
// refused, and the process goes on.
TEST(TiffMemory, WhereverWhatLibtiffMayReadRunsOutTheFileOpensOrIsRefused)
{
    std::vector<SweptFile> files = FilesOfEveryCompression();
    for (SweptFile &file : FilesOfTagsBeforeAndAfterThePixels())
        files.push_back(std::move(file));
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitAfterOpeningUnderEveryBound(files), testing::ExitedWithCode(0), "");
}

/// Probes and decodes the picture file at `path`, each on a fresh peak memory mark, and ends the process:
/// status 0 when it decoded and the peak grew by no more than the probe's count and 50 MB in either. Meant for a
/// process of its own (a death test).
[[noreturn]] void ExitAfterOpeningWithinItsCount(const QString &path)
{
    constexpr long kSlackKb = 50 << 10;
    PictureProbe probe;
    const long probing = PeakMemoryGrowthKb([&] { probe = ProbePictureFile(path); });
    DecodedPicture decoded;
    const long decoding = PeakMemoryGrowthKb([&] { decoded = DecodePictureFile(path, probe.bytes); });
    std::fprintf(stderr, "probe counted %lld kB; peak grew by %ld kB probing, %ld kB decoding\n", probe.bytes / 1024,
                 probing, decoding);
    std::fflush(stderr);
    const long most = long(probe.bytes / 1024) + kSlackKb;
    std::_Exit(probe.failure == OpenFailure::None && decoded.failure == OpenFailure::None && probing >= 0 &&
                       decoding >= 0 && probing <= most && decoding <= most
                   ? 0
                   : 1);
}

/// A grey and alpha TIFF file 1 wide and 32,767 high in separate planes of 64 samples, a strip a row: over
/// two million strips whose offsets and byte counts are of type SHORT, all at one byte, with `tags` private
/// tags of type IFD and `tagBytes` long after them, all at one value.
QByteArray StripsOfShortArrays(int tags, quint32 tagBytes)
{
    constexpr quint32 kHeight = 32767;
    constexpr quint32 kSamples = 64;
    constexpr quint32 kStrips = kHeight * kSamples;
    const quint32 entries = 11 + quint32(tags);
    const quint32 bitsAt = 8 + 2 + 12 * entries + 4;
    const quint32 extraAt = bitsAt + 2 * kSamples;
    const quint32 pixelAt = extraAt + 2 * (kSamples - 1);
    const quint32 offsetsAt = pixelAt + 2;
    const quint32 countsAt = offsetsAt + 2 * kStrips;
    const quint32 tagsAt = countsAt + 2 * kStrips;
    // clang-format off
    std::vector<std::array<quint32, 4>> table = {
        {256, 3, 1, 1}, {257, 3, 1, kHeight}, {258, 3, kSamples, bitsAt}, {259, 3, 1, 1}, {262, 3, 1, 1},
        {273, 3, kStrips, offsetsAt}, {277, 3, 1, kSamples}, {278, 3, 1, 1}, {279, 3, kStrips, countsAt},
        {284, 3, 1, 2}, {338, 3, kSamples - 1, extraAt},
    };
    // clang-format on
    for (int i = 0; i < tags; ++i)
        table.push_back({quint32(65000 + i), TIFF_IFD, tagBytes / 4, tagsAt});
    QByteArray file = ClassicTiffHead(table);
    const auto put16 = [&file](quint32 value, quint32 times) {
        for (quint32 i = 0; i < times; ++i) {
            file += char(value & 0xFF);
            file += char(value >> 8);
        }
    };
    put16(8, kSamples);
    put16(0, kSamples - 1);
    put16(0x80, 1);
    put16(pixelAt, kStrips);
    put16(1, kStrips);
    for (quint32 i = 0; i < tagBytes; i += 4096)
        file += QByteArray(4096, char(i >> 12));
    return file;
}

// libtiff keeps every tag's value while the file is open, each tag's own copy though they share their
// bytes, in the width it keeps each type: IFD offsets read as 4 bytes and kept as 8, strips' offsets and
// byte counts as 8 whatever their type. The probe counts what it keeps, and what libtiff may read as it
// opens a file bounds what it reads.
TEST(TiffMemory, TheValuesLibtiffKeepsOfATagsAreCounted)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the sanitizer keeps memory of its own beside each allocation";
    constexpr quint32 kSixteen = (16 << 20) - (64 << 10);
    constexpr quint32 kEight = (8 << 20) - (64 << 10);
    // clang-format off
    // Five or forty tags of 16 MB pass what libtiff may read as it opens a file: the rest are passed over.
    const std::tuple<const char *, int, quint32, quint16> cases[] = {
        {"three tags of 16 MB",       3,  kSixteen, TIFF_UNDEFINED},
        {"sixty tags of 1 MB",        60, 1 << 20,  TIFF_UNDEFINED},
        {"five tags of 16 MB",        5,  kSixteen, TIFF_UNDEFINED},
        {"forty tags of 16 MB",       40, kSixteen, TIFF_UNDEFINED},
        {"seven 8 MB tags of IFD",    7,  kEight,   TIFF_IFD},
        {"seven 8 MB tags of IFD8",   7,  kEight,   TIFF_IFD8},
        {"seven 8 MB tags of LONG8",  7,  kEight,   TIFF_LONG8},
        {"seven 8 MB tags of LONG",   7,  kEight,   TIFF_LONG},
        {"seven 8 MB tags of SHORT",  7,  kEight,   TIFF_SHORT},
        {"seven 8 MB tags of RATIONAL", 7, kEight,  TIFF_RATIONAL},
        {"seven 8 MB tags of DOUBLE", 7,  kEight,   TIFF_DOUBLE},
        {"seven 8 MB tags of ASCII",  7,  kEight,   TIFF_ASCII},
        {"five 16 MB tags of IFD",    5,  kSixteen, TIFF_IFD},
    };
    // clang-format on
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto &[what, tags, tagBytes, type] : cases) {
        SCOPED_TRACE(what);
        QByteArray bytes = GreyWithTagsAtTheEnd(65000, tags, tagBytes, type);
        for (quint32 i = 0; i < tagBytes; i += 4096)
            bytes += QByteArray(4096, char(i >> 12));
        const FileOfBytes file(bytes);
        EXPECT_EXIT(ExitAfterOpeningWithinItsCount(file.path()), testing::ExitedWithCode(0), "");
    }
    SCOPED_TRACE("two million strips of SHORT arrays beside six 8 MB tags of IFD");
    const FileOfBytes file(StripsOfShortArrays(6, kEight));
    EXPECT_EXIT(ExitAfterOpeningWithinItsCount(file.path()), testing::ExitedWithCode(0), "");
}

} // namespace

namespace {

/// A 640 x 480 LZW picture of 60 strips and `tags` tags from `firstTag` on, of type UNDEFINED, that all
/// point at one value just under 16 MB: `layout` written as it is, and with the tags.
std::pair<QByteArray, QByteArray> PictureWithTagsOfSixteenMegabytes(const TiffWriterLayout &layout, quint32 firstTag,
                                                                    int tags)
{
    constexpr quint32 kSixteen = (16 << 20) - (64 << 10);
    QByteArray pattern;
    for (int i = 0; i < 256; ++i)
        pattern += char(i * 7);
    const QByteArray value = pattern.repeated(kSixteen / 256);
    const QByteArray plain = TiffWriterFile(layout);
    return {plain, WithTagsAdded(plain, value, [&](quint32 at) { return TagsAt(firstTag, tags, kSixteen, at); })};
}

// libtiff reads the strips' offsets and byte counts after every other tag, and a colour map or the sizes
// of samples after the tags numbered below them: tags that spend what libtiff may read as it opens a file
// are passed over, and the values the pixels need are read all the same.
TEST(TiffMemory, TagsPastWhatLibtiffMayReadNeverTakeThePixels)
{
    const TiffWriterLayout rgb{.width = 640, .height = 480, .compression = COMPRESSION_LZW};
    const TiffWriterLayout palette = AsPalette(rgb);
    TiffWriterLayout planes = rgb;
    planes.separate = true;
    // libtiff reads the first strip's JPEG header as it opens the file, for its chroma subsampling.
    TiffWriterLayout jpeg = rgb;
    jpeg.photometric = PHOTOMETRIC_YCBCR;
    jpeg.compression = COMPRESSION_JPEG;
    jpeg.rowsPerStrip = 16;
    jpeg.smooth = true;
    // clang-format off
    const std::tuple<const char *, TiffWriterLayout, quint32> cases[] = {
        {"five private tags after the strips",              rgb,     65000},
        {"five tags before the samples' sizes",             rgb,     200},
        {"five tags before the colour map",                 palette, 307},
        {"five tags before the planes' sizes and strips",   planes,  200},
        {"five private tags after JPEG strips",             jpeg,    65000},
    };
    // clang-format on
    for (const auto &[what, layout, firstTag] : cases) {
        SCOPED_TRACE(what);
        const auto [plain, tagged] = PictureWithTagsOfSixteenMegabytes(layout, firstTag, 5);
        const DecodedPicture expected = OpenedAsFile(plain);
        ASSERT_EQ(expected.failure, OpenFailure::None);
        QBuffer device;
        device.setData(tagged);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        ASSERT_TRUE(DeclaredTiff(device).has_value());
        device.seek(0);
        const DecodedPicture decoded = DecodeTiff(device, kNoMemoryBound);
        ASSERT_EQ(decoded.failure, OpenFailure::None);
        EXPECT_TRUE(decoded.picture == expected.picture);
    }
}

// A message that refuses the file ends its reading: libtiff goes on through the directory, and every
// tag after it reads nothing, however large.
TEST(TiffMemory, AFileRefusedAsItOpensGivesLibtiffNothingMore)
{
    constexpr quint32 kSide = 16;
    constexpr quint32 kTagBytes = 1 << 20;
    constexpr int kTags = 40;
    const quint32 pixelsAt = 8 + 2 + 12 * (10 + quint32(kTags)) + 4;
    const quint32 tagsAt = pixelsAt + kSide * kSide;
    // A white point past the file's end: the pixels are refused without it.
    // clang-format off
    std::vector<std::array<quint32, 4>> entries = {
        {256, 3, 1, kSide}, {257, 3, 1, kSide}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 1},
        {273, 4, 1, pixelsAt}, {277, 3, 1, 1}, {278, 3, 1, kSide}, {279, 4, 1, kSide * kSide},
        {TIFFTAG_WHITEPOINT, TIFF_RATIONAL, 2, 0x7FFF0000},
    };
    // clang-format on
    const std::vector<TiffEntry> tags = TagsAt(65000, kTags, kTagBytes, tagsAt);
    entries.insert(entries.end(), tags.begin(), tags.end());
    const QByteArray head = ClassicTiffHead(entries) + QByteArray(kSide * kSide, '\x40');
    SparseFile device(head, tagsAt + kTagBytes);
    EXPECT_FALSE(DeclaredTiff(device).has_value());
    EXPECT_LT(device.bytesRead, 2 * kReadWindowBytes);
}

} // namespace

namespace {

/// A 16 x 16 grey TIFF file of one uncompressed strip, its directory holding `more` entries besides, each
/// aimed at bytes of a region of `region` bytes after the strip: its last field is where in the region
/// its value lies, unless the value fits in the entry.
QByteArray GreyWithValuesInARegion(const std::vector<TiffEntry> &more, quint32 region)
{
    constexpr quint32 kSide = 16;
    const quint32 pixelsAt = 8 + 2 + 12 * (9 + quint32(more.size())) + 4;
    const quint32 regionAt = pixelsAt + kSide * kSide;
    // clang-format off
    std::vector<TiffEntry> entries = {
        {256, 3, 1, kSide}, {257, 3, 1, kSide}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 1},
        {273, 4, 1, pixelsAt}, {277, 3, 1, 1}, {278, 3, 1, kSide}, {279, 4, 1, kSide * kSide},
    };
    // clang-format on
    for (TiffEntry entry : more) {
        if (entry[2] * quint32(TIFFDataWidth(TIFFDataType(entry[1]))) > 4)
            entry[3] += regionAt;
        entries.push_back(entry);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TiffEntry &a, const TiffEntry &b) { return a[0] < b[0]; });
    QByteArray file = ClassicTiffHead(entries);
    for (quint32 i = 0; i < kSide * kSide; ++i)
        file += char(i);
    for (quint32 i = 0; i < region; ++i)
        file += char(i * 7);
    return file;
}

/// What the probe counts of the TIFF file `bytes` with libtiff allowed to read `openingBytes` as it opens
/// it; -1 where it does not decode.
qint64 ProbeCount(const QByteArray &bytes, qint64 openingBytes = kMostBytesOpening)
{
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    const std::optional<TiffDeclaration> declared = DeclaredTiff(device, openingBytes);
    return declared ? declared->decoderBytes : -1;
}

// Each byte of the values the pixels need is read free of what libtiff may read as it opens a file once:
// a second such tag aimed at bytes read before spends it as any other tag does, so that tags aimed at one
// value read no more free than the file holds. What is left of it shows in the private tags after them
// that libtiff still reads, and keeps, which the probe counts.
TEST(TiffMemory, BytesOfValuesThePixelsNeedAreReadFreeOnce)
{
    // A transfer function and a colour map of three tables of 256 entries each, which libtiff reads whole
    // in a file of 8-bit samples, and private tags as long.
    constexpr quint32 kEntries = 3 * 256;
    constexpr quint32 kValue = 2 * kEntries;
    // The directory, and three values and a half.
    constexpr qint64 kOpening = 3 * kValue + kValue / 2;
    constexpr int kPrivateTags = 4;
    // clang-format off
    const struct
    {
        const char *what;
        quint32 secondAt; ///< where the colour map lies; the transfer function at 0
        int privateTagsRead;
    } cases[] = {
        {"apart",                 kValue,         3},
        {"a quarter shared",      kValue * 3 / 4, 3},
        {"three quarters shared", kValue / 4,     2},
        {"the same bytes",        0,              2},
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<TiffEntry> pixelTags = {{TIFFTAG_TRANSFERFUNCTION, TIFF_SHORT, kEntries, 0},
                                                  {TIFFTAG_COLORMAP, TIFF_SHORT, kEntries, c.secondAt}};
        std::vector<TiffEntry> tagged = pixelTags;
        std::vector<TiffEntry> small = pixelTags;
        for (quint32 tag = 65000; tag < 65000 + kPrivateTags; ++tag) {
            tagged.push_back({tag, TIFF_UNDEFINED, kValue, 2 * kValue});
            small.push_back({tag, TIFF_UNDEFINED, 4, 0});
        }
        const qint64 counted = ProbeCount(GreyWithValuesInARegion(tagged, 3 * kValue), kOpening);
        const qint64 withoutPrivateValues = ProbeCount(GreyWithValuesInARegion(small, 3 * kValue), kOpening);
        ASSERT_GT(withoutPrivateValues, 0);
        EXPECT_EQ(counted, withoutPrivateValues + c.privateTagsRead * qint64(kValue));
    }
}

// libtiff reads the first of a tag written twice and passes over the others: the probe counts what it
// keeps of the first, in the width it keeps it.
TEST(TiffMemory, OfATagWrittenTwiceTheFirstValueIsCounted)
{
    constexpr quint32 kValue = 64 << 10;
    const TiffEntry offsets = {65000, TIFF_IFD, kValue / 4, 0};
    const TiffEntry bytes = {65000, TIFF_UNDEFINED, 2 * kValue, kValue};
    const std::pair<const char *, std::vector<TiffEntry>> cases[] = {
        {"IFD offsets, then bytes", {offsets, bytes}},
        {"bytes, then IFD offsets", {bytes, offsets}},
    };
    for (const auto &[what, twice] : cases) {
        SCOPED_TRACE(what);
        const std::vector<TiffEntry> once = {twice[0], {65001, TIFF_UNDEFINED, 4, 0}};
        const qint64 counted = ProbeCount(GreyWithValuesInARegion(twice, 3 * kValue));
        ASSERT_GT(counted, 0);
        EXPECT_EQ(counted, ProbeCount(GreyWithValuesInARegion(once, 3 * kValue)));
    }
}

/// A 16-wide grey TIFF file of `strips` uncompressed strips of a row, all at one row of bytes, whose
/// offsets and byte counts are of `type`: SHORT or LONG in a classic file, LONG8 in a BigTIFF one.
QByteArray GreyRowStrips(quint32 strips, quint16 type)
{
    constexpr quint32 kSide = 16;
    const bool big = type == TIFF_LONG8;
    const quint32 width = quint32(TIFFDataWidth(TIFFDataType(type)));
    const quint32 offsetsAt = big ? 16 + 8 + 20 * 9 + 8 : 8 + 2 + 12 * 9 + 4;
    const quint32 countsAt = offsetsAt + width * strips;
    const quint32 rowAt = countsAt + width * strips;
    // clang-format off
    const std::array<quint32, 4> entries[] = {
        {256, 3, 1, kSide}, {257, 4, 1, strips}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 1},
        {273, type, strips, offsetsAt}, {277, 3, 1, 1}, {278, 4, 1, 1}, {279, type, strips, countsAt},
    };
    // clang-format on
    QByteArray file(big ? QByteArray("II+\0\x08\0\0\0\x10\0\0\0\0\0\0\0", 16) : QByteArray("II*\0\x08\0\0\0", 8));
    const auto put = [&file](quint64 value, quint32 bytes) {
        for (quint32 i = 0; i < bytes; ++i)
            file += char((value >> (8 * i)) & 0xFF);
    };
    put(std::size(entries), big ? 8 : 2);
    for (const auto &[tag, kind, count, value] : entries) {
        put(tag, 2);
        put(kind, 2);
        put(count, big ? 8 : 4);
        put(value, big ? 8 : 4);
    }
    put(0, big ? 8 : 4);
    for (quint32 i = 0; i < strips; ++i)
        put(rowAt, width);
    for (quint32 i = 0; i < strips; ++i)
        put(kSide, width);
    return file + QByteArray(kSide, '\x40');
}

// libtiff keeps the strips' offsets and byte counts as 8 bytes an entry whatever their type in the
// file: the probe's count grows with the strips alike for each.
TEST(TiffMemory, StripsOffsetsAndByteCountsAreCountedAtTheWidthLibtiffKeepsThem)
{
    constexpr quint32 kStrips = 1000;
    const auto growth = [](quint16 type) {
        const qint64 fewer = ProbeCount(GreyRowStrips(kStrips, type));
        const qint64 more = ProbeCount(GreyRowStrips(2 * kStrips, type));
        EXPECT_GT(fewer, 0);
        return more - fewer;
    };
    const qint64 wide = growth(TIFF_LONG8);
    // Two arrays of 8 bytes a strip at least.
    EXPECT_GE(wide, 2 * 8 * qint64(kStrips));
    for (const auto &[what, type] : {std::pair("SHORT", TIFF_SHORT), std::pair("LONG", TIFF_LONG)}) {
        SCOPED_TRACE(what);
        EXPECT_EQ(growth(type), wide);
    }
}

} // namespace
