// The grey and sepia filter works four pixels at a time; every pixel must be the one the formula gives
// pixel by pixel, for every tint (clamped at both ends) and every row length (the last pixels of a row
// that is no multiple of four go one by one).
#include "support/PixelFixtures.h"

#include "picture/PictureSepiaMBS.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

/// The filter's formula, the obvious way: integer luma weights summing to 256, rounded, then each tint
/// added to its channel and clamped.
QRgb Filtered(QRgb pixel, int red, int green, int blue)
{
    const int grey = (77 * qRed(pixel) + 150 * qGreen(pixel) + 29 * qBlue(pixel) + 128) >> 8;
    const auto tinted = [grey](int tint) { return std::clamp(grey + std::clamp(tint, -255, 255), 0, 255); };
    return qRgb(tinted(red), tinted(green), tinted(blue));
}

/// Random colours with random alpha, which the filter ignores.
Picture AnyPixels(int width, int height, quint32 seed)
{
    QRandomGenerator random(seed);
    Picture picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = random.generate();
    }
    return picture;
}

TEST(GreyFilter, EveryPixelIsTheFormulasForEveryTintAndRowLength)
{
    struct Tint
    {
        int red, green, blue;
    };
    const std::vector<Tint> tints{{0, 0, 0}, {56, 32, 1}, {255, -255, 0}, {-40, 200, 130}, {1000, -1000, 7}};
    const std::vector<int> widths{1, 2, 3, 4, 5, 7, 8, 9, 1237};
    for (const int width : widths)
        for (const Tint &tint : tints) {
            const Picture source = AnyPixels(width, 3, quint32(width));
            PictureSepiaMBS filter;
            filter.SourcePicture = source;
            filter.SepiaRed = tint.red;
            filter.SepiaGreen = tint.green;
            filter.SepiaBlue = tint.blue;
            ASSERT_TRUE(filter.Run());
            const Picture expected = PictureOf(width, 3, [&](int x, int y) {
                return Filtered(PixelAt(source, x, y), tint.red, tint.green, tint.blue);
            });
            ASSERT_EQ(filter.DestinationPicture, expected)
                << width << " pixels, tint " << tint.red << ", " << tint.green << ", " << tint.blue;
        }
}

TEST(GreyFilter, EveryLevelOfEachChannelAlone)
{
    // 256 levels of red, of green and of blue, and of grey, side by side: every product of a weight.
    const Picture source = PictureOf(256, 4, [](int x, int y) {
        const QRgb level = QRgb(x);
        return 0xFF000000u | (y == 3 ? level * 0x010101u : level << (8 * y));
    });
    PictureSepiaMBS filter;
    filter.SourcePicture = source;
    ASSERT_TRUE(filter.Run());
    EXPECT_EQ(filter.DestinationPicture,
              PictureOf(256, 4, [&](int x, int y) { return Filtered(PixelAt(source, x, y), 0, 0, 0); }));
}

} // namespace
