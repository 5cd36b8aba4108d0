/*
 * Checks the pictures that come with the program, reached either through an accessor function or
 * by name through OpenFromApp. A table pairs the two routes and gives the largest size allowed,
 * and one loop runs the same checks over its rows. The last test compares the conversion error
 * placeholder with its source pixel by pixel, since its transparency is worked out from the
 * source's brightness.
 */
#include "picture/ShippedPictures.h"

#include <gtest/gtest.h>

#include <QSize>

namespace {

// The name must be spelled as OpenFromApp expects it, because the test looks the picture up by
// this text and compares it with what the accessor gives.
struct ShippedCase
{
    const char *name;
    Picture (*accessor)();
    QSize most; ///< the room the picture is shown in: no side may exceed it
};

// clang-format off
const ShippedCase Cases[] = {
    {"pSingleImage",        pSingleImage,        {45, 45}},
    {"pDualImage",          pDualImage,          {45, 45}},
    {"pSingleDepthmap",     pSingleDepthmap,     {45, 45}},
    {"pHolmesImage",        pHolmesImage,        {45, 45}},
    {"pSingleSequencial",   pSingleSequencial,   {45, 45}},
    {"pDualSequencial",     pDualSequencial,     {45, 45}},
    {"pSequencialDepthmap", pSequencialDepthmap, {45, 45}},
    {"MainSplash2",         MainSplash2,         {225, 225}},
    {"TLXLogo2x1",          TLXLogo2x1,          {140, 36}},
    {"pConvertErrorOrig",   pConvertErrorOrig,   {32767, 32767}},
    {"RectPict",            RectPict,            {28, 28}},
    {"LassoPict",           LassoPict,           {28, 28}},
    {"LineToolPict",        LineToolPict,        {28, 28}},
    {"LineToolDownPict",    LineToolDownPict,    {28, 28}},
    {"pSizeWarning",        pSizeWarning,        {25, 25}},
    {"pConverting",         pConverting,         {32767, 32767}},
    {"HolmesCardMask",      HolmesCardMask,      {32767, 32767}},
    {"LowRes24",            LowRes24,            {26, 26}},
    {"pRedX",               pRedX,               {128, 128}},
    {"pGreenCheck",         pGreenCheck,         {128, 128}},
};
// clang-format on

} // namespace

TEST(ShippedPictures, EachNameGivesItsPictureOnceAndKeepsIt)
{
    for (const ShippedCase &c : Cases) {
        // Holding this copy keeps the shared image data alive, so the cache key compared below
        // still belongs to it.
        const Picture first = c.accessor();
        ASSERT_FALSE(first.isNull()) << c.name;
        // The bounds are inclusive: a picture of exactly 45 by 45 passes for {45, 45}.
        EXPECT_LE(first.width(), c.most.width()) << c.name;
        EXPECT_LE(first.height(), c.most.height()) << c.name;
        // The same picture, not a second load of it.
        EXPECT_EQ(c.accessor().cacheKey(), first.cacheKey()) << c.name;
        // QImage equality compares content, so this holds even if the lookup by name loads a
        // separate image.
        EXPECT_EQ(OpenFromApp(QLatin1String(c.name)), first) << c.name;
    }
}

TEST(ShippedPictures, AnUnknownNameGivesNoPictureAndTheCursorIsTheStandardOne)
{
    EXPECT_TRUE(OpenFromApp(QStringLiteral("NoSuchPicture")).isNull());
    // Names are matched with regard to case: "TLXLogo2x1" is found, this spelling is not.
    EXPECT_TRUE(OpenFromApp(QStringLiteral("tlxlogo2x1")).isNull());
    // An empty optional means there is no custom cursor, and the standard one is used.
    EXPECT_FALSE(Crosshair1().has_value());
}

TEST(ShippedPictures, TheConversionErrorPlaceholderIsSeenThroughItself)
{
    // RGB32 gives four bytes a pixel, which the QRgb casts below depend on.
    const Picture original = pConvertErrorOrig().convertToFormat(QImage::Format_RGB32);
    const Picture placeholder = MakeConvertErrorPicture();
    // The loops take their limits from the original but read both pictures, so the sizes must
    // agree before a row is touched.
    ASSERT_EQ(placeholder.size(), original.size());
    ASSERT_TRUE(placeholder.hasAlphaChannel());
    int clear = 0, opaque = 0;
    for (int y = 0; y < original.height(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(original.constScanLine(y));
        const auto *to = reinterpret_cast<const QRgb *>(placeholder.constScanLine(y));
        for (int x = 0; x < original.width(); ++x) {
            // Alpha is the inverse of brightness: white has grey 255 and gets alpha 0, black gets
            // 255, and a grey of 128 gets 127.
            ASSERT_EQ(qAlpha(to[x]), 255 - qGray(from[x])) << x << "," << y;
            // The colour survives even where alpha is 0, so a white pixel reads 0x00FFFFFF.
            // Premultiplied storage would lose it.
            ASSERT_EQ(to[x] & 0xFFFFFF, from[x] & 0xFFFFFF) << x << "," << y;
            clear += qAlpha(to[x]) == 0;
            opaque += qAlpha(to[x]) == 255;
        }
    }
    // White stays see-through and black covers, so the mark has both.
    EXPECT_GT(clear, 0);
    EXPECT_GT(opaque, 0);
}
