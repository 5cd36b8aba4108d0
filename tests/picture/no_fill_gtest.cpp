// The operations that make their result without a white fill write every pixel of it. Each runs three
// times: with its new pictures starting white (the fill every picture had before), starting as a
// colour that none of these operations makes, and unfilled. All three must be the same, word for word;
// a pixel an operation forgot shows as the poison colour or as whatever the memory held. The sizes do
// not divide by the thread count, and the largest is split over the thread pool.
#include "support/PixelFixtures.h"

#include "app/Exceptions.h"
#include "picture/ChannelMerge.h"
#include "picture/ConvertPictureTo2x.h"
#include "picture/ConvertPictureToBW.h"
#include "picture/ConvertPictureToSepia.h"
#include "picture/GlassesColourRule.h"
#include "picture/PictureKit.h"
#include "picture/PictureMBS.h"
#include "picture/Rotate90CW.h"
#include "picture/StereoCombiner.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The fill of the reference run. The other runs are compared with the result made on white.
constexpr QRgb kWhite = 0xFFFFFFFFu;
// Opaque, so a pixel left over from this fill differs from a written one in its colour and not
// just in its alpha.
constexpr QRgb kPoison = 0xFF5A0F3Cu;

/// The same format, size and 32-bit words; on a difference, where the first one is.
testing::AssertionResult SameWords(const Picture &actual, const Picture &expected)
{
    // Checked before any pixel is read: the loops below run over the size of expected, so a
    // smaller actual would be read out of range.
    if (actual.format() != expected.format() || actual.size() != expected.size())
        return testing::AssertionFailure() << "format or size differs";
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (PixelAt(actual, x, y) != PixelAt(expected, x, y))
                return testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is "
                       << QString::number(PixelAt(actual, x, y), 16).toStdString() << ", not "
                       << QString::number(PixelAt(expected, x, y), 16).toStdString();
    return testing::AssertionSuccess();
}

// One case of the comparison. The name only labels a failure. Cases that need a single picture
// ignore the second one.
struct Operation
{
    std::string name;
    std::function<Picture(const Picture &first, const Picture &second)> run;
};

/// A picture of random colours whose alpha varies too, so that drawing it blends with what lies below.
Picture TranslucentNoise(int width, int height, quint32 seed)
{
    // ARGB32 is not premultiplied, so the alpha byte can be replaced without rescaling the
    // colours.
    Picture picture = NoisePicture(width, height, seed).convertToFormat(QImage::Format_ARGB32);
    // A generator with its own seed draws the alpha. The same arguments give the same picture
    // again, which matters because an operation that calls this runs three times and the results
    // are compared.
    QRandomGenerator random(seed + 100);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = (row[x] & 0x00FFFFFFu) | (random.generate() & 0xFF000000u);
    }
    return picture;
}

// Cuts off the top left part, so that an operation gets a view that ends before its result does.
// 13 x 7 gives 9 x 4: 13 * 2 / 3 is 8 and 7 / 2 is 3, plus one each. The added one keeps a side
// from becoming 0, so 1 x 1 stays 1 x 1.
Picture Smaller(const Picture &picture)
{
    return picture.copy(0, 0, picture.width() * 2 / 3 + 1, picture.height() / 2 + 1);
}

// Builds the cases afresh on each call. The operations run only when the test calls them, after
// the fill has been set.
std::vector<Operation> Operations()
{
    using namespace Module1;
    std::vector<Operation> operations;
    // Each code adds four cases. The lambdas capture code by value because they run after this
    // loop has ended, when a reference would dangle.
    for (int code = 0; code <= kLastColourPairCode; ++code) {
        const std::string number = std::to_string(code);
        operations.push_back({"colour pair " + number,
                              [code](const Picture &a, const Picture &b) { return GlassesConvertMBS(a, b, code); }});
        // With a smaller right view, part of the result has no right pixel to take, and those
        // places must be written too.
        operations.push_back(
            {"colour pair " + number + " with a smaller right view",
             [code](const Picture &a, const Picture &b) { return GlassesConvertMBS(a, Smaller(b), code); }});
        // The offset differs in size and sign between the two axes, so the uncovered strips lie
        // along both a vertical and a horizontal edge.
        operations.push_back(
            {"colour pair " + number + " with a moved right view",
             [code](const Picture &a, const Picture &b) { return GlassesConvertMBS(a, b, code, QPoint(5, -3)); }});
        operations.push_back({"colour rule " + number,
                              [code](const Picture &a, const Picture &b) { return CombineByGlassesCode(a, b, code); }});
    }
    // The same picture serves as both views here.
    operations.push_back(
        {"grey fill", [](const Picture &a, const Picture &) { return CombineByGlassesCode(a, a, 5); }});
    // Three different offsets and a smaller blue source give each channel its own uncovered area.
    // At 1 x 1 each offset moves its channel by at least the whole picture.
    operations.push_back({"channels moved every way", [](const Picture &a, const Picture &b) {
                              return MergeChannels({a, kGreenShift, QPoint(3, -2)}, {b, kRedShift, QPoint(-4, 1)},
                                                   {Smaller(a), kBlueShift, QPoint(1, 1)}, a.width(), a.height());
                          }});
    // Modes 0 to 3 make a grey picture. Mode 4 stands for the other modes, which give a blank
    // white one, and that white has to be written as well.
    for (int mode = 0; mode <= 4; ++mode)
        operations.push_back({"black and white " + std::to_string(mode),
                              [mode](const Picture &a, const Picture &) { return ConvertPictureToBW(a, mode); }});
    operations.push_back({"sepia", [](const Picture &a, const Picture &) { return ConvertPictureToSepia(a); }});
    operations.push_back({"rotation", [](const Picture &a, const Picture &) { return Rotate90CW(a); }});
    // A radius that rounds to 0 leaves the picture as it is, so this case and the next cover the
    // blur without and with its box passes.
    operations.push_back({"blur 0", [](const Picture &a, const Picture &) { return BlurMBS(a, 0.0); }});
    operations.push_back({"blur 3", [](const Picture &a, const Picture &) { return BlurMBS(a, 3.0); }});
    operations.push_back(
        {"doubled width", [](const Picture &a, const Picture &) { return ConvertPictureTo2x(a, true, false, true); }});
    operations.push_back(
        {"doubled height", [](const Picture &a, const Picture &) { return ConvertPictureTo2x(a, false, true, true); }});
    operations.push_back({"doubled both ways and held below 4000",
                          [](const Picture &a, const Picture &) { return ConvertPictureTo2x(a, true, true, false); }});
    // The source is made inside the operation from a fixed seed, so the three runs draw the same
    // translucent picture. Blending makes the result depend on what lies below, so a missing
    // background would show here even where every pixel is drawn.
    operations.push_back({"doubled with alpha", [](const Picture &a, const Picture &) {
                              return ConvertPictureTo2x(TranslucentNoise(a.width(), a.height(), 9), true, true, true);
                          }});
    operations.push_back(
        {"channel picture", [](const Picture &a, const Picture &) { return GreenChannelMBS(a).toPicture(); }});
    // The arguments go red, blue, green, not in the usual order.
    operations.push_back({"channel pictures combined", [](const Picture &a, const Picture &b) {
                              return CombinePicturesMBS(RedChannelMBS(b), BlueChannelMBS(a), GreenChannelMBS(b));
                          }});
    // A channel drawn from a smaller picture reads white where that picture does not reach, so the
    // green and blue of the remaining area must be written by the drawing itself.
    operations.push_back({"buffer with smaller channels", [](const Picture &a, const Picture &b) {
                              PictureMBS buffer(a);
                              buffer.GreenChannel().DrawPictureGreenToGrayChannel(Smaller(b));
                              buffer.BlueChannel().DrawPictureBlueToGrayChannel(Smaller(a));
                              return buffer.CopyPicture();
                          }});
    // The buffer starts from a size alone, so the area outside the drawn picture shows whether the
    // buffer writes its own white.
    operations.push_back({"buffer with a smaller picture drawn in", [](const Picture &a, const Picture &b) {
                              PictureMBS buffer(a.width(), a.height());
                              buffer.DrawMaskedPictureRGB(Smaller(b));
                              return buffer.Target();
                          }});
    return operations;
}

class NoFill : public testing::TestWithParam<QSize>
{
protected:
    // The fill is shared state outside the test. Clearing it here also covers a test that stops
    // early, which would otherwise leave its colour to the tests that follow.
    void TearDown() override { SetFillOfPicturesToOverwrite(std::nullopt); }
};

TEST(PicturesToOverwrite, TakeTheTestFillWhenOneIsSetAndKeepTheSideChecks)
{
    SetFillOfPicturesToOverwrite(kPoison);
    const Picture poisoned = NewPictureToOverwrite(5, 3);
    // Cleared by hand, since this test does not use the NoFill fixture.
    SetFillOfPicturesToOverwrite(std::nullopt);
    EXPECT_TRUE(SameWords(poisoned, SolidPicture(5, 3, kPoison)));
    // 32767 is the longest side accepted. The loop below tries 0, a negative side and 32768, so
    // both ends of the range are checked.
    EXPECT_EQ(NewPictureToOverwrite(32767, 1).size(), QSize(32767, 1));
    for (const QSize size : {QSize(0, 1), QSize(1, 0), QSize(-1, 5), QSize(32768, 1), QSize(1, 32768)})
        EXPECT_THROW(NewPictureToOverwrite(size.width(), size.height()), OutOfBoundsException) << size.width();
}

TEST_P(NoFill, EveryPixelOfTheResultIsWritten)
{
    const QSize size = GetParam();
    // Two seeds give two different views, so a pixel taken from the wrong one changes the result.
    const Picture first = NoisePicture(size.width(), size.height(), 1);
    const Picture second = NoisePicture(size.width(), size.height(), 2);
    for (const Operation &operation : Operations()) {
        SetFillOfPicturesToOverwrite(kWhite);
        const Picture onWhite = operation.run(first, second);
        SetFillOfPicturesToOverwrite(kPoison);
        const Picture onPoison = operation.run(first, second);
        // With no fill set, a new picture keeps what its memory held. This is the way the
        // operations run outside the tests.
        SetFillOfPicturesToOverwrite(std::nullopt);
        const Picture unfilled = operation.run(first, second);
        // Three null pictures would compare as equal, so an operation that fails the same way each
        // time has to be caught here.
        ASSERT_FALSE(onWhite.isNull()) << operation.name;
        EXPECT_TRUE(SameWords(onPoison, onWhite)) << operation.name;
        EXPECT_TRUE(SameWords(unfilled, onWhite)) << operation.name;
    }
}

// 1237 and 853 are both primes, so no thread count from 2 to 852 divides either side. 13 x 7 and 7
// x 13 swap the longer side, and 1 x 1 is the smallest picture there can be.
INSTANTIATE_TEST_SUITE_P(SizesThatDoNotDivideByTheThreadCount, NoFill,
                         testing::Values(QSize(1, 1), QSize(13, 7), QSize(7, 13), QSize(1237, 853)));

TEST(NoFillOfALargePair, TheBufferPathWritesEveryPixel)
{
    // Above 4000 pixels the colour pairs 0 to 3 go through the RGB buffer, and 2 and 3 take the right
    // view's size.
    const Picture left = NoisePicture(4001, 9, 3);
    // Larger than the left view in both directions, so a result made at the wrong view's size has
    // areas that one view cannot cover.
    const Picture right = NoisePicture(4003, 11, 4);
    for (int code = 0; code <= kLastColourPairCode; ++code)
        for (const QPoint offset : {QPoint(0, 0), QPoint(-7, 2)}) {
            SetFillOfPicturesToOverwrite(kWhite);
            const Picture onWhite = Module1::GlassesConvertMBS(left, right, code, offset);
            SetFillOfPicturesToOverwrite(kPoison);
            const Picture onPoison = Module1::GlassesConvertMBS(left, right, code, offset);
            SetFillOfPicturesToOverwrite(std::nullopt);
            EXPECT_TRUE(SameWords(onPoison, onWhite)) << code;
        }
}

} // namespace
