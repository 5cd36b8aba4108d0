#include "support/FormatFixtures.h"
#include "support/PixelFixtures.h"

#include "picture/PictureFileIO.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

/// Saves `bytes` as `name` in `folder`, and gives its path.
QString Saved(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

/// Probes, then decodes `path`, and requires both to give what Qt's reader gives when it reads the file
/// by its name; `samePixels`: the decode's pixels too (the JPEG decoder's differ from Qt's by rounding).
void ExpectAsQtReadsByName(const QString &path, bool samePixels = true)
{
    QImageReader byName(path);
    const QSize size = byName.size();
    const QImage picture = byName.read();
    ASSERT_FALSE(picture.isNull()) << qPrintable(byName.errorString());
    ASSERT_EQ(picture.size(), size);
    const PictureProbe probe = ProbePictureFile(path);
    EXPECT_EQ(probe.failure, OpenFailure::None);
    EXPECT_EQ(probe.size, size);
    const DecodedPicture decoded = DecodePictureFile(path, probe.bytes);
    EXPECT_EQ(decoded.failure, OpenFailure::None);
    ASSERT_EQ(decoded.picture.size(), size);
    if (samePixels) {
        EXPECT_TRUE(decoded.picture.convertToFormat(QImage::Format_ARGB32) ==
                    picture.convertToFormat(QImage::Format_ARGB32));
    }
}

} // namespace

TEST(PictureFormats, EachFormatOpensAsQtsReaderReadsItByItsName)
{
    QTemporaryDir folder;
    for (const FormatFile &file : OneFileOfEachFormat(24, 16)) {
        SCOPED_TRACE(file.format.constData());
        const QString path = Saved(folder, QStringLiteral("picture.") + QLatin1String(file.format), file.bytes);
        if (file.format == "icns") {
            // Qt's reader learns its size only by decoding it.
            ASSERT_FALSE(QImageReader(path).read().isNull());
            EXPECT_EQ(ProbePictureFile(path).failure, OpenFailure::DoesNotDecode);
            continue;
        }
        ExpectAsQtReadsByName(path, file.format != "jpeg");
    }
}

TEST(PictureFormats, AFileOpensByItsNameWhateverItsFirstBytesLookLike)
{
    const Picture noise = NoisePicture(20, 12, 5);
    struct Case
    {
        const char *what;
        QByteArray file;         ///< a TGA file
        bool fullColours = true; ///< false: 5 bits a colour channel, which the noise does not keep
    };
    std::vector<Case> cases = {
        {"no image ID: a cursor directory of no entries", TgaFile(noise)},
        {"32 bits, top down", TgaFile(noise, {32, 0, 0, true})},
        {"16 bits", TgaFile(noise, {16}), false},
        {"an extension area", TgaFile(noise, {24, 0, 0, false, true})},
    };
    // A colour map's first index makes the directory's count of entries: the entry points nowhere.
    QByteArray oneEntry = TgaFile(noise);
    oneEntry[4] = 1;
    cases.push_back({"a cursor directory of one entry", oneEntry});
    // An image ID of 0x42 and a colour map type of 0x4D, which the reader passes over, begin "BM".
    QByteArray bmp = TgaFile(noise, {24, 0x42});
    bmp[1] = 'M';
    cases.push_back({"the signature of a BMP file", bmp});
    QByteArray jpeg = TgaFile(noise, {24, 0xFF});
    jpeg[1] = char(0xD8);
    cases.push_back({"the signature of a JPEG file", jpeg});

    QTemporaryDir folder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Saved(folder, QStringLiteral("picture.tga"), c.file);
        ExpectAsQtReadsByName(path);
        if (c.fullColours) {
            EXPECT_TRUE(SamePixels(LoadPicture(path).convertToFormat(QImage::Format_RGB32), noise));
        }
    }
}

TEST(PictureFormats, ANameDoesNotMakeAPictureOfWhatItsFormatDoesNotRead)
{
    const QByteArray tga = TgaFile(NoisePicture(20, 12, 5));
    QTemporaryDir folder;
    // clang-format off
    const std::pair<const char *, QString> cases[] = {
        {"a TGA file named as a PNG file",          Saved(folder, QStringLiteral("picture.png"), tga)},
        {"a TGA file named as a JPEG file",         Saved(folder, QStringLiteral("picture.jpg"), tga)},
        {"a TGA file without a name's suffix",      Saved(folder, QStringLiteral("picture"), tga)},
        {"a TGA file without its footer",           Saved(folder, QStringLiteral("cut.tga"), tga.chopped(26))},
        {"an icon directory of no entries",         Saved(folder, QStringLiteral("empty.tga"), QByteArray("\0\0\1\0\0\0", 6))},
    };
    // clang-format on
    for (const auto &[what, path] : cases) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(DecodePictureFile(path, kNoMemoryBound).picture.isNull());
        EXPECT_TRUE(LoadPicture(path).isNull());
    }
}

TEST(PictureFormats, BytesInMemoryAreReadByTheirContentAlone)
{
    // A TGA file in memory has no name to be read by: it begins as a cursor directory that holds nothing.
    EXPECT_TRUE(DecodePicture(TgaFile(NoisePicture(20, 12, 5))).isNull());
    EXPECT_EQ(DecodePicture(TgaFile(NoisePicture(20, 12, 5), {24, 3})).size(), QSize(20, 12));
}
