// The doubling draws its result in bands of rows at once; every pixel must be the one that a single
// painter drawing the whole picture gives, for sizes that split into bands, scales that are not whole
// (the shrink to the limits) and pictures with alpha laid over white.
#include "support/PixelFixtures.h"

#include "picture/ConvertPictureTo2x.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace {

/// The doubling as one painter draws it.
Picture DrawnByOnePainter(const Picture &picture, bool doubleWidth, bool doubleHeight, bool allowLarge)
{
    const QSize size = Module1::DoubledSize(picture.size(), doubleWidth, doubleHeight, allowLarge);
    Picture result = NewPicture(size.width(), size.height());
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(result.rect(), picture, picture.rect());
    return result;
}

Picture WithAlpha(const Picture &picture)
{
    Picture translucent = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < translucent.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(translucent.scanLine(y));
        for (int x = 0; x < translucent.width(); ++x)
            row[x] = (row[x] & 0x00FFFFFFu) | QRgb((x * 7 + y * 3) & 0xFF) << 24;
    }
    return translucent;
}

TEST(DoublingInBands, EveryPixelIsTheOneASinglePainterDraws)
{
    struct Case
    {
        QSize size;
        bool doubleWidth, doubleHeight, allowLarge;
    };
    const std::vector<Case> cases{
        {{1237, 853}, true, false, true},  // width doubled exactly
        {{1237, 853}, false, true, true},  // height doubled exactly
        {{1237, 853}, true, true, false},  // both, under 4000
        {{3001, 2001}, true, true, false}, // both, shrunk in steps of 2 %: no whole scale
        {{5001, 211}, true, false, true},  // width shrunk in steps of 3 % to 10000
        {{999, 1601}, false, true, false}, // height shrunk to below 4000
        {{13, 7}, true, true, true},       // too small to split
    };
    for (const Case &c : cases) {
        const Picture picture = NoisePicture(c.size.width(), c.size.height(), 5);
        ASSERT_EQ(Module1::ConvertPictureTo2x(picture, c.doubleWidth, c.doubleHeight, c.allowLarge),
                  DrawnByOnePainter(picture, c.doubleWidth, c.doubleHeight, c.allowLarge))
            << c.size.width() << " x " << c.size.height();
        const Picture translucent = WithAlpha(picture);
        ASSERT_EQ(Module1::ConvertPictureTo2x(translucent, c.doubleWidth, c.doubleHeight, c.allowLarge),
                  DrawnByOnePainter(translucent, c.doubleWidth, c.doubleHeight, c.allowLarge))
            << c.size.width() << " x " << c.size.height() << " with alpha";
    }
}

TEST(DoublingInBands, AGradientKeepsItsSmoothSteps)
{
    // Neighbouring pixels differ by one level, so any sample taken a fraction off shows.
    const Picture picture = Gradient(1500, 1100);
    EXPECT_EQ(Module1::ConvertPictureTo2x(picture, true, true, false), DrawnByOnePainter(picture, true, true, false));
    EXPECT_EQ(Module1::ConvertPictureTo2x(picture, true, false, true), DrawnByOnePainter(picture, true, false, true));
}

} // namespace
