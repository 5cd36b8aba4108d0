/*
 * Checks that decoding a TIFF ignores its orientation tag and gives the rows in the order they are
 * stored. Small files are written with a known value for each sample, decoded, and compared pixel
 * by pixel.
 */
#include "support/PixelFixtures.h"
#include "support/TiffWriter.h"

#include "picture/PictureFileIO.h"

#include <gtest/gtest.h>

namespace {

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
        const Picture picture = DecodePicture(TiffWriterFile(layout)).convertToFormat(QImage::Format_RGB32);
        // A reader that obeyed the right-top tag would swap width and height, and one that obeyed
        // bottom-left would put the last stored row first.
        ASSERT_EQ(picture.size(), QSize(layout.width, layout.height));
        for (int y = 0; y < layout.height; ++y)
            for (int x = 0; x < layout.width; ++x) {
                // Sample 0 is the grey value of a one-sample file and the red of an RGB file.
                const int grey = int(TiffSampleAt(x, y, 0, 8));
                const QRgb expected = layout.samples == 1
                                          ? qRgb(grey, grey, grey)
                                          : qRgb(grey, int(TiffSampleAt(x, y, 1, 8)), int(TiffSampleAt(x, y, 2, 8)));
                ASSERT_EQ(PixelAt(picture, x, y), expected) << x << ", " << y;
            }
    }
}

} // namespace
