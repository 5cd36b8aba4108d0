/*
 * Checks that a picture's format is told by its first bytes and that opening a file goes by that
 * format, not by the file's name. The first two tests hand byte strings straight to
 * PictureSignatureOf. The others write fixture files into a temporary folder and open them by
 * path, probing for a size, a byte count and a failure, then decoding within a memory bound.
 * Expected names for refused formats come from ExpectedName, whose null result also decides which
 * failure the probe should give.
 */
#include "support/FormatFixtures.h"
#include "support/JpegFixtures.h"
#include "support/OversizedPictures.h"
#include "support/PixelFixtures.h"

#include "picture_files/OpenMPOFile.h"
#include "picture_files/PictureFileIO.h"
#include "picture_files/PictureSignature.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

namespace {

/// Saves `bytes` as `name` in `folder`, and gives its path.
/// What the signature of each format the program does not read names it, where it names it.
const char *ExpectedName(const QByteArray &format)
{
    // clang-format off
    const std::pair<const char *, const char *> names[] = {
        {"pbm", "a PBM picture"}, {"pgm", "a PGM picture"}, {"ppm", "a PPM picture"}, {"xbm", "an XBM picture"},
        {"xpm", "an XPM picture"}, {"ico", "an ICO picture"}, {"cur", "a CUR picture"}, {"webp", "a WebP picture"},
        {"icns", "an ICNS picture"},
    };
    // clang-format on
    for (const auto &[suffix, name] : names)
        if (format == suffix)
            return name;
    // Null stands for a format whose signature gives no name, "tga" for one; the refusal test then
    // expects DoesNotDecode in place of OtherFormat.
    return nullptr;
}

} // namespace

// Heads with a zero byte in them are given their length, since QByteArray otherwise stops at the
// first zero: "II*\0" would come out as three bytes. The cases of format Other are near misses: a
// version that is neither 87a nor 89a, a PNG signature one byte short, a wrong last byte after
// "II*", a lone 0xFF and no bytes at all.
TEST(PictureSignatures, TheFirstBytesAloneTellTheFormat)
{
    // clang-format off
    const std::pair<QByteArray, PictureFormat> cases[] = {
        {QByteArray("BM\x36\0\0\0", 6),              PictureFormat::Bmp},
        {QByteArray("\xFF\xD8\xFF\xE0", 4),          PictureFormat::Jpeg},
        {QByteArray("GIF87a"),                       PictureFormat::Gif},
        {QByteArray("GIF89a"),                       PictureFormat::Gif},
        {QByteArray("\x89PNG\r\n\x1A\n"),            PictureFormat::Png},
        {QByteArray("II*\0", 4),                     PictureFormat::Tiff},
        {QByteArray("MM\0*", 4),                     PictureFormat::Tiff},
        {QByteArray("II+\0", 4),                     PictureFormat::Tiff},
        {QByteArray("MM\0+", 4),                     PictureFormat::Tiff},
        {QByteArray("GIF88a"),                       PictureFormat::Other},
        {QByteArray("\x89PNG\r\n\x1A"),              PictureFormat::Other},
        {QByteArray("II*\1", 4),                     PictureFormat::Other},
        {QByteArray("\xFF"),                         PictureFormat::Other},
        {QByteArray(),                               PictureFormat::Other},
    };
    // clang-format on
    for (const auto &[head, format] : cases) {
        // Hex, because the heads hold zeros and control bytes that would cut or garble the trace.
        SCOPED_TRACE(head.toHex().constData());
        EXPECT_EQ(PictureSignatureOf(head).format, format);
    }
}

// Pairs of cases mark where a name stops. "\0\0\2\0" with an entry count of 1 is a CUR picture,
// but with a count of 0 it has no name. "#define a_width" after a closed C comment names XBM,
// while "#define LIMIT" or a comment without an end does not.
TEST(PictureSignatures, OtherFormatsAreNamedOnlyWhereTheirSignatureNamesThem)
{
    // clang-format off
    const std::pair<QByteArray, const char *> cases[] = {
        {QByteArray("RIFF\x84\0\0\0WEBPVP8X", 16),  "a WebP picture"},
        {QByteArray("RIFF\x84\0\0\0WAVEfmt ", 16),  nullptr},
        {QByteArray("\0\0\1\0\1\0", 6),             "an ICO picture"},
        {QByteArray("\0\0\2\0\1\0", 6),             "a CUR picture"},
        {QByteArray("icns\0\0\1\0"),                "an ICNS picture"},
        {QByteArray("P1\n3 2\n"),                   "a PBM picture"},
        {QByteArray("P5 3 2 255\n"),                "a PGM picture"},
        {QByteArray("P6\r\n"),                      "a PPM picture"},
        {QByteArray("P7\nWIDTH 3\n"),               "a PAM picture"},
        {QByteArray("P8\n"),                        nullptr},
        {QByteArray("Paris\n"),                     nullptr},
        {QByteArray("#define a_width 3\n"),         "an XBM picture"},
        {QByteArray("/* Made by GIMP */\n#define a_width 3\n"), "an XBM picture"},
        {QByteArray("/*\n * two lines\n */\r\n#define a_width 3"), "an XBM picture"},
        {QByteArray("/* a C header */\n#define LIMIT 3\n"), nullptr},
        {QByteArray("/* no end\n#define a_width 3\n"), nullptr},
        {QByteArray("\x8AMNG\r\n\x1A\n\0\0\0\x1CMHDR", 16), "a MNG animation"},
        {QByteArray("\x8AMNG\r\n", 6),                 nullptr},
        {QByteArray("/* XPM */\nstatic"),           "an XPM picture"},
        {QByteArray("\0\0\2\0\0\0\0\0", 8),         nullptr},  // no entries: a TGA file begins so
        {QByteArray("\0\0\x0A\0\0\0\0\0", 8),       nullptr},  // a run-length TGA file
        {QByteArray("\0\0", 2),                     nullptr},  // a WBMP file
        {QByteArray("not a picture"),               nullptr},
    };
    // clang-format on
    for (const auto &[head, name] : cases) {
        SCOPED_TRACE(head.toHex().constData());
        const PictureSignature signature = PictureSignatureOf(head);
        // A name does not make a format readable: WebP, though recognised, still counts as Other.
        EXPECT_EQ(signature.format, PictureFormat::Other);
        // EXPECT_STREQ takes null on either side and passes on null only if both are null, so an
        // unexpected name fails too.
        EXPECT_STREQ(signature.otherFormat, name);
    }
}

TEST(PictureFormats, EachFormatTheProgramReadsOpensAsItsOwnReaderReadsIt)
{
    QTemporaryDir folder;
    std::vector<FormatFile> files = OneFileOfEachReadFormat(24, 16);
    // JPEG data by another name.
    files.push_back({"jps", WrittenAs(NoisePicture(24, 16, 17), "jpeg")});
    for (const FormatFile &file : files) {
        SCOPED_TRACE(file.format.constData());
        const QString path = WrittenIn(folder, QStringLiteral("picture.") + QLatin1String(file.format), file.bytes);
        const PictureProbe probe = ProbePictureFile(path);
        EXPECT_EQ(probe.failure, OpenFailure::None);
        EXPECT_EQ(probe.size, QSize(24, 16));
        // The bound is exactly what the probe counted, so this also shows that the count is enough
        // for the decode.
        const DecodedPicture decoded = DecodePictureFile(path, probe.bytes);
        EXPECT_EQ(decoded.failure, OpenFailure::None);
        // Fatal, so the pixel comparison below runs only on a picture of the right size.
        ASSERT_EQ(decoded.picture.size(), QSize(24, 16));
        EXPECT_EQ(LoadPicture(path).size(), QSize(24, 16));
        // The JPEG decoder's pixels differ from Qt's reader's by its rounding.
        if (file.format != "jpeg" && file.format != "jps") {
            const QImage byQt = QImage::fromData(file.bytes, file.format.constData());
            // QImage's equality also compares the pixel format, and the two readers may choose
            // different ones; converting both leaves only the colours to differ, at 8 bits a
            // channel.
            EXPECT_TRUE(decoded.picture.convertToFormat(QImage::Format_ARGB32) ==
                        byQt.convertToFormat(QImage::Format_ARGB32));
        }
    }
    // The two views differ in size, so views that were swapped, or one view returned twice, would
    // fail the size checks.
    const QString mpo =
        WrittenIn(folder, QStringLiteral("pair.mpo"),
                  MpoWithIndex(QtJpeg(NoisePicture(24, 16, 1), 90), QtJpeg(NoisePicture(20, 12, 2), 90)));
    const Module1::MpoViews views = Module1::OpenMPOFile(mpo, kNoMemoryBound);
    EXPECT_EQ(views.failure, OpenFailure::None);
    EXPECT_EQ(views.left.size(), QSize(24, 16));
    EXPECT_EQ(views.right.size(), QSize(20, 12));
}

TEST(PictureFormats, EveryOtherFormatIsRefusedWhateverItsNameAndNamedWhereItsSignatureNamesIt)
{
    QTemporaryDir folder;
    for (const FormatFile &file : OneFileOfEachOtherFormat(24, 16)) {
        SCOPED_TRACE(file.format.constData());
        // A valid file, which a plugin installed here reads.
        ASSERT_FALSE(QImage::fromData(file.bytes, file.format.constData()).isNull());
        const char *name = ExpectedName(file.format);
        // A WebP file, say, is expected to give OtherFormat along with its name.
        const OpenFailure refusal = name ? OpenFailure::OtherFormat : OpenFailure::DoesNotDecode;
        // Its own suffix, then two of formats the program reads: neither may change the outcome.
        for (const QString &suffix : {QString::fromLatin1(file.format), QStringLiteral("jpg"), QStringLiteral("png")}) {
            SCOPED_TRACE(qPrintable(suffix));
            const QString path = WrittenIn(folder, QStringLiteral("picture.") + suffix, file.bytes);
            const PictureProbe probe = ProbePictureFile(path);
            EXPECT_EQ(probe.failure, refusal);
            EXPECT_STREQ(probe.otherFormat, name);
            EXPECT_EQ(probe.bytes, 0);
            // Called without regard to the probe's refusal, the decode must still fail, and says
            // DoesNotDecode even for a named format. LoadPictureWithinBudget gives the same reason
            // as the probe.
            EXPECT_EQ(DecodePictureFile(path, kNoMemoryBound).failure, OpenFailure::DoesNotDecode);
            EXPECT_EQ(LoadPictureWithinBudget(path).failure, refusal);
        }
    }
}

// The signature alone chooses the reader, and no other reader is tried when that one fails. The
// "over" cases replace as many bytes as the signature has, such as 6 for "GIF89a", so the rest of
// the body keeps its offsets; the "then" cases put the signature before a whole file.
TEST(PictureFormats, ASignatureFollowedByAnotherFormatsBodyDoesNotDecode)
{
    const Picture noise = NoisePicture(24, 16, 3);
    const QByteArray png = WrittenAs(noise, "png");
    const QByteArray gif = GifFile(noise.convertToFormat(QImage::Format_Indexed8));
    const QByteArray bmp = WrittenAs(noise, "bmp");
    const QByteArray webp = WrittenAs(noise, "webp");
    // clang-format off
    const std::pair<const char *, QByteArray> cases[] = {
        {"a BMP signature, then a PNG file",   "BM" + png},
        {"a BMP signature over a GIF file",    "BM" + gif.mid(2)},
        {"a GIF signature, then a PNG file",   "GIF89a" + png},
        {"a GIF signature over a BMP file",    "GIF89a" + bmp.mid(6)},
        {"a PNG signature, then a GIF file",   QByteArray("\x89PNG\r\n\x1A\n") + gif},
        {"a PNG signature, then a WebP file",  QByteArray("\x89PNG\r\n\x1A\n") + webp},
        {"a TIFF signature, then a PNG file",  QByteArray("II*\0", 4) + png},
        {"a BigTIFF signature, then a GIF file", QByteArray("MM\0+", 4) + gif},
    };
    // clang-format on
    QTemporaryDir folder;
    for (const auto &[what, bytes] : cases) {
        SCOPED_TRACE(what);
        const QString path = WrittenIn(folder, QStringLiteral("picture.png"), bytes);
        // Only the missing picture is checked, not which failure is reported.
        EXPECT_TRUE(DecodePictureFile(path, kNoMemoryBound).picture.isNull());
        EXPECT_TRUE(LoadPicture(path).isNull());
    }
}

TEST(PictureFormats, AnMpoViewIsReadAsJpegDataAlone)
{
    QTemporaryDir folder;
    const QByteArray left = QtJpeg(NoisePicture(24, 16, 1), 90);
    // The index names a PNG picture as the right view; the split finds it where the index says.
    const QByteArray png = WrittenAs(NoisePicture(20, 12, 2), "png");
    const QString path = WrittenIn(folder, QStringLiteral("pair.mpo"), MpoWithIndex(left, png, 0, png.size()));
    // The PNG view already fails the probe, before anything is decoded. Both checks accept
    // whichever failure is given.
    EXPECT_NE(Module1::ProbeMPOFile(path).probe.failure, OpenFailure::None);
    const Module1::MpoViews views = Module1::OpenMPOFile(path, kNoMemoryBound);
    EXPECT_NE(views.failure, OpenFailure::None);
    EXPECT_TRUE(views.right.isNull());
}
