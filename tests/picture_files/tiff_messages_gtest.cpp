#include "support/JpegFixtures.h"
#include "support/OldStyleJpeg.h"
#include "support/PictureAsFile.h"
#include "support/PixelFixtures.h"
#include "support/TiffWriter.h"

#include "picture_files/PictureFileIO.h"

#include <QtEndian>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

/// Decodes `bytes` as the program decodes a file it opens, from a file of its own.
Picture DecodedFile(const QByteArray &bytes)
{
    return DecodePictureFile(FileOfBytes(bytes).path(), kNoMemoryBound).picture;
}

/// @brief A change to one entry of the first directory: its tag number, type, count or the 4 bytes of
///        its value or offset, each kept where not given.
struct EntryChange
{
    quint16 tag;
    int newTag = -1;
    int type = -1;
    qint64 count = -1;
    qint64 value = -1;
};

QByteArray Changed(QByteArray file, const EntryChange &change)
{
    const qsizetype entry = TiffEntryOf(file, change.tag);
    EXPECT_GE(entry, 0) << "no entry for tag " << change.tag;
    if (entry < 0)
        return file;
    if (change.newTag >= 0)
        qToLittleEndian<quint16>(quint16(change.newTag), file.data() + entry);
    if (change.type >= 0)
        qToLittleEndian<quint16>(quint16(change.type), file.data() + entry + 2);
    if (change.count >= 0)
        qToLittleEndian<quint32>(quint32(change.count), file.data() + entry + 4);
    if (change.value >= 0)
        qToLittleEndian<quint32>(quint32(change.value), file.data() + entry + 8);
    return file;
}

/// `file` with the first directory's first two entries swapped: its tags out of ascending order.
QByteArray FirstTwoEntriesSwapped(QByteArray file)
{
    const quint32 directory = qFromLittleEndian<quint32>(file.constData() + 4);
    const qsizetype first = directory + 2;
    const QByteArray entry = file.mid(first, 12);
    file.replace(first, 12, file.mid(first + 12, 12));
    file.replace(first + 12, 12, entry);
    return file;
}

/// `file` with the first directory's entries sorted by tag, as the standard asks.
QByteArray EntriesSorted(QByteArray file)
{
    const quint32 directory = qFromLittleEndian<quint32>(file.constData() + 4);
    const int entries = qFromLittleEndian<quint16>(file.constData() + directory);
    std::vector<QByteArray> sorted;
    for (int i = 0; i < entries; ++i)
        sorted.push_back(file.mid(directory + 2 + 12 * i, 12));
    std::sort(sorted.begin(), sorted.end(), [](const QByteArray &a, const QByteArray &b) {
        return qFromLittleEndian<quint16>(a.constData()) < qFromLittleEndian<quint16>(b.constData());
    });
    for (int i = 0; i < entries; ++i)
        file.replace(directory + 2 + 12 * i, 12, sorted[std::size_t(i)]);
    return file;
}

/// The one-strip file `strip` of a `width` x `height` picture made a file of one tile of the picture's
/// size, which libtiff's writer would not make: the strip's entries become the tile's, and the
/// orientation's entry its width.
QByteArray OneTileOfItsSize(const QByteArray &strip, int width, int height)
{
    QByteArray file = Changed(strip, {TIFFTAG_ORIENTATION, TIFFTAG_TILEWIDTH, TIFF_LONG, 1, width});
    file = Changed(file, {TIFFTAG_ROWSPERSTRIP, TIFFTAG_TILELENGTH, TIFF_LONG, 1, height});
    file = Changed(file, {TIFFTAG_STRIPOFFSETS, TIFFTAG_TILEOFFSETS});
    file = Changed(file, {TIFFTAG_STRIPBYTECOUNTS, TIFFTAG_TILEBYTECOUNTS});
    return EntriesSorted(file);
}

/// The bits of `codes` of 9 bits each, the first code in the lowest bits, as LZW of old writers packs them.
QByteArray LeastBitFirst(const std::vector<int> &codes)
{
    QByteArray bytes;
    quint32 pending = 0;
    int bits = 0;
    for (const int code : codes) {
        pending |= quint32(code) << bits;
        for (bits += 9; bits >= 8; bits -= 8, pending >>= 8)
            bytes += char(pending & 0xFF);
    }
    if (bits > 0)
        bytes += char(pending & 0xFF);
    return bytes;
}

/// A grey picture of `side` x `side` in one strip of LZW as old writers made it: a clear code, every
/// sample as a code of its own, the end code.
QByteArray OldStyleLzwFile(int side)
{
    std::vector<int> codes = {256};
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            codes.push_back(int(TiffSampleAt(x, y, 0, 8)));
    codes.push_back(257);
    return OneRawStripFile(side, side, 1, COMPRESSION_LZW, LeastBitFirst(codes));
}

/// Whether two decoded pictures show the same colours and alpha, whatever formats they come in.
bool SameShown(const Picture &a, const Picture &b)
{
    return !a.isNull() && a.size() == b.size() &&
           SamePixels(a.convertToFormat(QImage::Format_ARGB32), b.convertToFormat(QImage::Format_ARGB32));
}

/// @brief A whole file that libtiff has something to say about, and the file it would be without.
struct Spoken
{
    const char *what; ///< and what libtiff says of it
    QByteArray file;
    QByteArray plain;
};

/// An RGB file whose directory holds, besides the picture's tags, a few that describe it.
QByteArray DescribedFile(const TiffWriterLayout &layout)
{
    return TiffWriterFile(layout, [](TIFF *tiff) {
        TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, "a picture of samples the tests know");
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 300.0);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 300.0);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tiff, TIFFTAG_COPYRIGHT, "nobody's");
        const QByteArray profile(200, 'p');
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(profile.size()), profile.constData());
    });
}

/// An RGB file whose directory holds every tag that describes the picture and that the pixels do not
/// depend on, each of a value libtiff reads without a word: strings and blobs long enough to lie outside
/// the directory, and EXIF and GPS directories that point at the first (libtiff follows neither
/// unless asked).
QByteArray FullyDescribedFile(const TiffWriterLayout &layout)
{
    return TiffWriterFile(layout, [](TIFF *tiff) {
        for (const uint32_t tag :
             {TIFFTAG_DOCUMENTNAME, TIFFTAG_IMAGEDESCRIPTION, TIFFTAG_MAKE, TIFFTAG_MODEL, TIFFTAG_PAGENAME,
              TIFFTAG_SOFTWARE, TIFFTAG_ARTIST, TIFFTAG_HOSTCOMPUTER, TIFFTAG_COPYRIGHT})
            TIFFSetField(tiff, tag, "a few words of text");
        TIFFSetField(tiff, TIFFTAG_DATETIME, "2024:05:06 07:08:09");
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 300.0);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 300.0);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tiff, TIFFTAG_PAGENUMBER, 0, 1);
        const QByteArray blob(64, 'b');
        for (const uint32_t tag :
             {TIFFTAG_XMLPACKET, TIFFTAG_RICHTIFFIPTC, TIFFTAG_PHOTOSHOP, TIFFTAG_IMAGESOURCEDATA, TIFFTAG_ICCPROFILE})
            TIFFSetField(tiff, tag, uint32_t(blob.size()), blob.constData());
        TIFFSetField(tiff, TIFFTAG_EXIFIFD, uint64_t(8));
        TIFFSetField(tiff, TIFFTAG_GPSIFD, uint64_t(8));
    });
}

int Collect(TIFF *, void *messages, const char *, const char *format, va_list arguments)
{
    char message[512];
    std::vsnprintf(message, sizeof message, format, arguments);
    static_cast<std::vector<std::string> *>(messages)->push_back(message);
    return 1;
}

/// What libtiff says, as errors and warnings, while it opens `bytes` and reads the first directory.
std::vector<std::string> LibtiffMessagesOn(const QByteArray &bytes)
{
    std::vector<std::string> messages;
    const FileOfBytes file(bytes);
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, Collect, &messages);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Collect, &messages);
    TIFF *tiff = TIFFOpenExt(QFile::encodeName(file.path()).constData(), "r", options);
    TIFFOpenOptionsFree(options);
    EXPECT_NE(tiff, nullptr);
    if (tiff)
        TIFFClose(tiff);
    return messages;
}

TEST(TiffMessages, WhatChangesNoPixelOrNamesATagThePixelsDoNotUseOpensTheFileWithItsPixels)
{
    const TiffWriterLayout rgb{.width = 24, .height = 20, .orientation = 1};
    const QByteArray described = DescribedFile(rgb);
    const QByteArray plain = TiffWriterFile(rgb);
    TiffWriterLayout unspecifiedExtra = rgb;
    unspecifiedExtra.samples = 4;
    unspecifiedExtra.extraSample = EXTRASAMPLE_UNSPECIFIED;
    TiffWriterLayout noExtraTag = unspecifiedExtra;
    noExtraTag.extraSample = -1;
    TiffWriterLayout oneStrip = rgb;
    oneStrip.rowsPerStrip = rgb.height;
    const QByteArray strip = TiffWriterFile(oneStrip);
    const QByteArray oldLzw = OldStyleLzwFile(12);
    TiffWriterLayout grey{.width = 12, .height = 12, .samples = 1, .photometric = PHOTOMETRIC_MINISBLACK};
    grey.rowsPerStrip = 12;
    const QByteArray progressive = LibjpegJpeg(Gradient(32, 32), {.progressive = true});
    const QByteArray sequential = LibjpegJpeg(Gradient(32, 32), {});
    const qint64 pastTheEnd = described.size() + 100;
    // JPEG data of full chroma: the stream decides its subsampling, whatever the tag says or its default.
    const QByteArray fullChroma = LibjpegJpeg(NoisePicture(24, 20, 3), {.lumaH = 1, .lumaV = 1});
    const QByteArray oldStyle = OldStyleJpegFile(fullChroma, 24, 20, {1, 1});
    const TiffWriterLayout ycbcrJpeg{.width = 24,
                                     .height = 16,
                                     .photometric = PHOTOMETRIC_YCBCR,
                                     .compression = COMPRESSION_JPEG,
                                     .rowsPerStrip = 16,
                                     .chromaSubsampling = 1};
    const QByteArray newStyle = TiffWriterFile(ycbcrJpeg);
    // PackBits runs that pass the strip's end, as a writer that packs the whole strip and pads its last
    // one makes them: every byte of the strip is written before libtiff drops the rest.
    QByteArray ramp;
    for (int i = 0; i < 20; ++i)
        ramp += char(i * 12);
    const QByteArray literalPast = char(ramp.size() - 1) + ramp;
    const QByteArray replicatePast("\xE9\x37", 2);
    // clang-format off
    const Spoken cases[] = {
        {"tags out of order (\"not sorted in ascending order\")",           FirstTwoEntriesSwapped(plain), plain},
        {"a tile not a multiple of 16 wide (\"Nonstandard tile width\")",    OneTileOfItsSize(strip, 24, 20), strip},
        {"Rating, which libtiff does not know (\"Unknown field with tag\")", Changed(described, {TIFFTAG_COPYRIGHT, 18246}), described},
        {"an extra sample without ExtraSamples (\"Defining non-color channels as ExtraSamples\")",
                                                                            TiffWriterFile(noExtraTag), TiffWriterFile(unspecifiedExtra)},
        {"LZW of old writers (\"Old-style LZW codes\")",                     oldLzw, TiffWriterFile(grey)},
        {"a progressive JPEG strip (\"encoded with progressive mode\")",     JpegStripFile(progressive, 32), JpegStripFile(sequential, 32)},
        {"old-style JPEG without YCbCrSubsampling (\"does not match default values [2,2]\")",
                                                                            OldStyleJpegFile(fullChroma, 24, 20, {0, 0}), oldStyle},
        {"old-style JPEG whose YCbCrSubsampling is not its stream's (\"does not match subsampling tag values\")",
                                                                            OldStyleJpegFile(fullChroma, 24, 20, {2, 2}), oldStyle},
        {"JPEG without YCbCrSubsampling (\"Auto-corrected former TIFF subsampling values\")",
                                                                            EntriesSorted(Changed(newStyle, {TIFFTAG_YCBCRSUBSAMPLING, 65000})), newStyle},
        {"a PackBits literal run past the strip's end (\"Discarding 4 bytes to avoid buffer overrun\")",
                                                                            OneRawStripFile(8, 2, 1, COMPRESSION_PACKBITS, literalPast),
                                                                            OneRawStripFile(8, 2, 1, COMPRESSION_NONE, ramp.first(16))},
        {"a PackBits repeat past the strip's end (\"Discarding 8 bytes to avoid buffer overrun\")",
                                                                            OneRawStripFile(8, 2, 1, COMPRESSION_PACKBITS, replicatePast),
                                                                            OneRawStripFile(8, 2, 1, COMPRESSION_NONE, QByteArray(16, '\x37'))},
        {"Orientation 9 (\"Bad value 9 for Orientation\")",                  Changed(described, {TIFFTAG_ORIENTATION, -1, -1, -1, 9}), described},
        {"Orientation 0",                                                   Changed(described, {TIFFTAG_ORIENTATION, -1, -1, -1, 0}), described},
        {"ResolutionUnit 0 (\"Bad value 0 for ResolutionUnit\")",            Changed(described, {TIFFTAG_RESOLUTIONUNIT, -1, -1, -1, 0}), described},
        {"XResolution of two values (\"Incorrect count for XResolution\")",  Changed(described, {TIFFTAG_XRESOLUTION, -1, -1, 2}), described},
        {"ImageDescription past the end (\"IO error during reading\")",      Changed(described, {TIFFTAG_IMAGEDESCRIPTION, -1, -1, -1, pastTheEnd}), described},
        {"an ICC profile of numbers (\"Incompatible type for ICC Profile\")", Changed(described, {TIFFTAG_ICCPROFILE, -1, TIFF_DOUBLE}), described},
        {"a private tag of no known type (\"TIFF_SETGET_UNDEFINED\")",       EntriesSorted(Changed(described, {TIFFTAG_COPYRIGHT, 65001, 99})), described},
    };
    // clang-format on
    for (const Spoken &c : cases) {
        SCOPED_TRACE(c.what);
        const Picture expected = DecodedFile(c.plain);
        ASSERT_FALSE(expected.isNull());
        EXPECT_TRUE(SameShown(DecodedFile(c.file), expected));
    }
}

TEST(TiffMessages, DamageToAnyTagThatDescribesThePictureOpensTheFileWithItsPixels)
{
    const TiffWriterLayout rgb{.width = 24, .height = 20, .orientation = 1};
    const QByteArray described = FullyDescribedFile(rgb);
    ASSERT_EQ(LibtiffMessagesOn(described), std::vector<std::string>());
    const Picture expected = DecodedFile(described);
    ASSERT_FALSE(expected.isNull());
    const qint64 pastTheEnd = described.size() + 100;
    // Each damage as libtiff names it: the wrong type ("Incompatible type for"), a value past the end
    // ("IO error during reading of"), the wrong count ("Incorrect count for", "incorrect count for field"),
    // a string one byte short of its end ("does not end in null byte"), a value out of range ("Bad value").
    // clang-format off
    const struct
    {
        const char *name; ///< as libtiff names the tag
        EntryChange damage;
    } cases[] = {
        {"DocumentName",                        {TIFFTAG_DOCUMENTNAME, -1, TIFF_DOUBLE}},
        {"ImageDescription",                    {TIFFTAG_IMAGEDESCRIPTION, -1, -1, -1, pastTheEnd}},
        {"Make",                                {TIFFTAG_MAKE, -1, -1, 19}},
        {"Model",                               {TIFFTAG_MODEL, -1, TIFF_FLOAT}},
        {"Orientation",                         {TIFFTAG_ORIENTATION, -1, -1, -1, 9}},
        {"XResolution",                         {TIFFTAG_XRESOLUTION, -1, -1, 2}},
        {"YResolution",                         {TIFFTAG_YRESOLUTION, -1, TIFF_ASCII}},
        {"PageName",                            {TIFFTAG_PAGENAME, -1, -1, -1, pastTheEnd}},
        {"ResolutionUnit",                      {TIFFTAG_RESOLUTIONUNIT, -1, -1, -1, 0}},
        {"PageNumber",                          {TIFFTAG_PAGENUMBER, -1, -1, 3}},
        {"Software",                            {TIFFTAG_SOFTWARE, -1, -1, 19}},
        {"DateTime",                            {TIFFTAG_DATETIME, -1, TIFF_DOUBLE}},
        {"Artist",                              {TIFFTAG_ARTIST, -1, -1, -1, pastTheEnd}},
        {"HostComputer",                        {TIFFTAG_HOSTCOMPUTER, -1, TIFF_RATIONAL}},
        {"XMLPacket",                           {TIFFTAG_XMLPACKET, -1, TIFF_DOUBLE}},
        {"Copyright",                           {TIFFTAG_COPYRIGHT, -1, -1, 19}},
        {"RichTIFFIPTC",                        {TIFFTAG_RICHTIFFIPTC, -1, -1, -1, pastTheEnd}},
        {"Photoshop",                           {TIFFTAG_PHOTOSHOP, -1, TIFF_DOUBLE}},
        {"Adobe Photoshop Document Data Block", {TIFFTAG_IMAGESOURCEDATA, -1, -1, -1, pastTheEnd}},
        {"EXIFIFDOffset",                       {TIFFTAG_EXIFIFD, -1, -1, 2}},
        {"ICC Profile",                         {TIFFTAG_ICCPROFILE, -1, TIFF_DOUBLE}},
        {"GPSIFDOffset",                        {TIFFTAG_GPSIFD, -1, TIFF_ASCII}},
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray damaged = Changed(described, c.damage);
        const std::string quoted = '"' + std::string(c.name) + '"';
        const std::vector<std::string> messages = LibtiffMessagesOn(damaged);
        EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const std::string &message) {
            return message.find(quoted) != std::string::npos;
        })) << testing::PrintToString(messages);
        EXPECT_TRUE(SameShown(DecodedFile(damaged), expected));
    }
}

TEST(TiffMessages, ADamagedTagThePixelsDependOnRefusesTheFile)
{
    const TiffWriterLayout rgb{.width = 24, .height = 20, .orientation = 1};
    TiffWriterLayout predicted = rgb;
    predicted.compression = COMPRESSION_LZW;
    const QByteArray differenced =
        TiffWriterFile(predicted, [](TIFF *tiff) { TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL); });
    const TiffWriterLayout ycbcr{.width = 24, .height = 20, .photometric = PHOTOMETRIC_YCBCR, .chromaSubsampling = 2};
    const QByteArray coefficients = TiffWriterFile(ycbcr, [](TIFF *tiff) {
        const float luma[3] = {0.299f, 0.587f, 0.114f};
        const float range[6] = {0.0f, 255.0f, 128.0f, 255.0f, 128.0f, 255.0f};
        TIFFSetField(tiff, TIFFTAG_YCBCRCOEFFICIENTS, luma);
        TIFFSetField(tiff, TIFFTAG_REFERENCEBLACKWHITE, range);
    });
    const QByteArray described = DescribedFile(rgb);
    const QByteArray filled = TiffWriterFile(rgb, [](TIFF *tiff) { TIFFSetField(tiff, TIFFTAG_FILLORDER, 1); });
    // clang-format off
    const Spoken cases[] = {
        {"Predictor of two values (\"Incorrect count for Predictor\")",           Changed(differenced, {TIFFTAG_PREDICTOR, -1, -1, 2}), differenced},
        {"FillOrder 3 (\"Bad value 3 for FillOrder\")",                           Changed(filled, {TIFFTAG_FILLORDER, -1, -1, -1, 3}), filled},
        {"YCbCrCoefficients of two values",                                       Changed(coefficients, {TIFFTAG_YCBCRCOEFFICIENTS, -1, -1, 2}), coefficients},
        {"ReferenceBlackWhite of five values",                                    Changed(coefficients, {TIFFTAG_REFERENCEBLACKWHITE, -1, -1, 5}), coefficients},
        {"Matteing, a private tag libtiff reads, of nine values", Changed(described, {TIFFTAG_COPYRIGHT, TIFFTAG_MATTEING}), described},
    };
    // clang-format on
    for (const Spoken &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(DecodedFile(c.plain).isNull());
        EXPECT_TRUE(DecodedFile(c.file).isNull());
    }
}

} // namespace
