#include "support/CountingFile.h"
#include "support/PerturbedMemory.h"
#include "support/PictureAsFile.h"
#include "support/Sanitizers.h"

#include "picture_files/PictureFileIO.h"
#include "picture_files/PngKeyColour.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// glibc fills the memory it hands out with the complement of the value set by M_PERTURB.
constexpr std::array<int, 2> kPerturbs = {0x5A, 0xA5};

enum ColourType
{
    Grey = 0,
    Rgb = 2,
    Palette = 3,
    GreyAlpha = 4,
    Rgba = 6,
};

int Channels(ColourType type)
{
    switch (type) {
    case Grey:
    case Palette:
        return 1;
    case GreyAlpha:
        return 2;
    case Rgb:
        return 3;
    case Rgba:
        return 4;
    }
    return 0;
}

/// @brief The samples of a PNG picture, and how they are stored.
struct PngPicture
{
    ColourType type;
    int depth;
    bool interlaced;
    int width;
    int height;
    std::vector<int> samples;  ///< Channels(type) a pixel, rows from the top
    std::vector<QRgb> palette; ///< for Palette
    /// The tRNS chunk's values, none when empty: the key's sample of each channel, or an alpha for each
    /// palette entry.
    std::vector<int> transparency;
};

int Sample(const PngPicture &png, int x, int y, int channel)
{
    return png.samples[(std::size_t(y) * png.width + x) * Channels(png.type) + channel];
}

/// Where each of Adam7's seven passes starts, and its steps across and down.
struct Adam7Pass
{
    int x, y, dx, dy;
};
constexpr Adam7Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

/// The filtered rows (filter type None) of the pixels at columns `x0`, `x0 + dx`, ... of rows `y0`,
/// `y0 + dy`, ...: the whole picture, or one pass of an interlaced one.
QByteArray Rows(const PngPicture &png, int x0, int y0, int dx, int dy)
{
    QByteArray rows;
    for (int y = y0; y < png.height; y += dy) {
        rows += '\0';
        quint32 bits = 0;
        int held = 0;
        for (int x = x0; x < png.width; x += dx) {
            for (int channel = 0; channel < Channels(png.type); ++channel) {
                bits = bits << png.depth | quint32(Sample(png, x, y, channel));
                held += png.depth;
                while (held >= 8) {
                    held -= 8;
                    rows += char(bits >> held);
                }
            }
        }
        if (held > 0)
            rows += char(bits << (8 - held));
    }
    return rows;
}

QByteArray Chunk(const char *type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(data.size()), chunk.data());
    const QByteArray body = QByteArray(type, 4) + data;
    QByteArray crc(4, '\0');
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))), crc.data());
    return chunk + body + crc;
}

QByteArray BigEndian16(int value)
{
    QByteArray bytes(2, '\0');
    qToBigEndian(quint16(value), bytes.data());
    return bytes;
}

/// A PNG file of `png`, built from the PNG format's rules alone.
QByteArray PngFile(const PngPicture &png)
{
    QByteArray header(13, '\0');
    qToBigEndian(quint32(png.width), header.data());
    qToBigEndian(quint32(png.height), header.data() + 4);
    header[8] = char(png.depth);
    header[9] = char(png.type);
    header[12] = char(png.interlaced ? 1 : 0);
    QByteArray file = QByteArray("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header);
    if (png.type == Palette) {
        QByteArray entries;
        for (const QRgb colour : png.palette)
            entries += QByteArray(1, char(qRed(colour))) + char(qGreen(colour)) + char(qBlue(colour));
        file += Chunk("PLTE", entries);
    }
    if (!png.transparency.empty()) {
        QByteArray values;
        for (const int value : png.transparency)
            values += png.type == Palette ? QByteArray(1, char(value)) : BigEndian16(value);
        file += Chunk("tRNS", values);
    }
    QByteArray raw;
    if (png.interlaced) {
        for (const Adam7Pass &pass : kAdam7) {
            if (pass.x < png.width && pass.y < png.height)
                raw += Rows(png, pass.x, pass.y, pass.dx, pass.dy);
        }
    } else {
        raw = Rows(png, 0, 0, 1, 1);
    }
    return file + Chunk("IDAT", qCompress(raw).mid(4)) + Chunk("IEND", {});
}

/// A sample of `depth` bits scaled to 8 bits, as the PNG format scales it.
int Scaled(int sample, int depth)
{
    const int most = (1 << depth) - 1;
    return (sample * 255 + most / 2) / most;
}

/// The colour the PNG format gives pixel (x, y) of `png`, without premultiplied alpha.
QRgb ExpectedPixel(const PngPicture &png, int x, int y)
{
    if (png.type == Palette) {
        const int index = Sample(png, x, y, 0);
        const int alpha = index < int(png.transparency.size()) ? png.transparency[index] : 255;
        return qRgba(qRed(png.palette[index]), qGreen(png.palette[index]), qBlue(png.palette[index]), alpha);
    }
    const int colours = png.type == Rgb || png.type == Rgba ? 3 : 1;
    bool keyed = !png.transparency.empty();
    int values[3];
    for (int channel = 0; channel < colours; ++channel) {
        keyed = keyed && Sample(png, x, y, channel) == png.transparency[channel];
        values[channel] = Scaled(Sample(png, x, y, channel), png.depth);
    }
    int alpha = png.type == GreyAlpha || png.type == Rgba ? Scaled(Sample(png, x, y, colours), png.depth) : 255;
    if (keyed)
        alpha = 0;
    return colours == 3 ? qRgba(values[0], values[1], values[2], alpha) : qRgba(values[0], values[0], values[0], alpha);
}

/// How many pixels of `decoded` differ from those the PNG format gives `png`: by more than
/// 1 in any channel where 16-bit samples are reduced to 8 bits, at all otherwise. A transparent pixel
/// need only be transparent. The first few are reported.
int WrongPixels(const PngPicture &png, const Picture &decoded)
{
    const QImage shown = decoded.convertToFormat(QImage::Format_ARGB32);
    const int tolerance = png.depth == 16 ? 1 : 0;
    const auto near = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
    int wrong = 0;
    for (int y = 0; y < png.height; ++y) {
        for (int x = 0; x < png.width; ++x) {
            const QRgb want = ExpectedPixel(png, x, y);
            const QRgb got = shown.pixel(x, y);
            const bool right = qAlpha(want) == 0 ? qAlpha(got) == 0
                                                 : near(qRed(got), qRed(want)) && near(qGreen(got), qGreen(want)) &&
                                                       near(qBlue(got), qBlue(want)) && near(qAlpha(got), qAlpha(want));
            if (!right && ++wrong <= 3)
                ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << got << " for " << want;
        }
    }
    return wrong;
}

/// A `width` x `height` picture of `type` at `depth` bits, with a tRNS chunk where `keyed`. Of the
/// samples, one pixel in five is the key colour (or a palette entry with alpha), one in five differs
/// from it in the lowest bit of one sample, which a key compared after reducing 16 bits to 8 misses,
/// and the rest are spread over every value the depth holds.
PngPicture MadePicture(ColourType type, int depth, bool keyed, bool interlaced, int width, int height)
{
    PngPicture png{type, depth, interlaced, width, height, {}, {}, {}};
    const int most = (1 << depth) - 1;
    const int channels = Channels(type);
    std::vector<int> key;
    if (type == Palette) {
        for (int i = 0; i <= most; ++i)
            png.palette.push_back(qRgb(17 * i % 256, 255 - 29 * i % 256, 90 + 41 * i % 166));
        if (keyed) {
            // Fewer alphas than entries: the entries past them are opaque.
            for (int i = 0; i < (most + 2) / 2; ++i)
                png.transparency.push_back(i % 3 == 0 ? 0 : 255 - 50 * i % 255);
        }
    } else if (keyed) {
        for (int channel = 0; channel < (type == Rgb ? 3 : 1); ++channel)
            key.push_back(most == 1 ? 1 : (most / 3 + 7 * channel) & most);
        png.transparency = key;
    }
    quint32 noise = 2463534242u;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int kind = (x + 2 * y) % 5;
            for (int channel = 0; channel < channels; ++channel) {
                noise ^= noise << 13;
                noise ^= noise >> 17;
                noise ^= noise << 5;
                int value = int(noise & quint32(most));
                if (!key.empty() && channel < int(key.size()) && kind < 2)
                    value = kind == 1 && channel == x % int(key.size()) ? key[channel] ^ 1 : key[channel];
                png.samples.push_back(value);
            }
        }
    }
    return png;
}

const char *TypeName(ColourType type)
{
    switch (type) {
    case Grey:
        return "grey";
    case Rgb:
        return "RGB";
    case Palette:
        return "palette";
    case GreyAlpha:
        return "grey + alpha";
    case Rgba:
        return "RGBA";
    }
    return "";
}

/// @brief One layout of the table: a colour type at a bit depth, with a tRNS chunk or without.
struct Layout
{
    ColourType type;
    int depth;
    bool keyed;
};

/// Every colour type at every depth the PNG format allows, with a tRNS chunk where the type
/// allows one, and without.
std::vector<Layout> EveryLayout()
{
    const std::vector<std::pair<ColourType, std::vector<int>>> depths = {
        {Grey, {1, 2, 4, 8, 16}}, {Rgb, {8, 16}}, {Palette, {1, 2, 4, 8}}, {GreyAlpha, {8, 16}}, {Rgba, {8, 16}}};
    std::vector<Layout> layouts;
    for (const auto &[type, allowed] : depths) {
        for (const int depth : allowed) {
            layouts.push_back({type, depth, false});
            if (type != GreyAlpha && type != Rgba)
                layouts.push_back({type, depth, true});
        }
    }
    return layouts;
}

/// `bytes` written as a file, probed, then decoded twice, under each of kPerturbs, within what the probe
/// counted: the decode refuses a picture whose header, as it reads it, takes more than that.
std::pair<Picture, Picture> DecodedTwiceWithinItsProbe(const QByteArray &bytes)
{
    const FileOfBytes file(bytes);
    const PictureProbe probe = ProbePictureFile(file.path());
    EXPECT_EQ(probe.failure, OpenFailure::None);
    return DecodedTwice(kPerturbs, [&file, &probe] { return DecodePictureFile(file.path(), probe.bytes).picture; });
}

} // namespace

TEST(PngTransparency, EveryLayoutShowsThePixelsPngDefinesOnEveryDecode)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's allocator does not perturb the memory it hands out";
    // Odd sides, so that every pass of an interlaced picture ends short and rows end in part of a byte.
    constexpr int kWidth = 37;
    constexpr int kHeight = 19;
    for (const Layout &layout : EveryLayout()) {
        for (const bool interlaced : {false, true}) {
            SCOPED_TRACE(testing::Message() << TypeName(layout.type) << ", " << layout.depth << " bits"
                                            << (layout.keyed ? ", tRNS" : "") << (interlaced ? ", interlaced" : ""));
            const PngPicture png = MadePicture(layout.type, layout.depth, layout.keyed, interlaced, kWidth, kHeight);
            const auto [first, second] = DecodedTwiceWithinItsProbe(PngFile(png));
            ASSERT_EQ(first.size(), QSize(kWidth, kHeight));
            EXPECT_TRUE(first == second);
            EXPECT_EQ(WrongPixels(png, first), 0);
        }
    }
}

TEST(PngTransparency, EveryLayoutCutInItsPixelDataDoesNotDecode)
{
    for (const Layout &layout : EveryLayout()) {
        for (const bool interlaced : {false, true}) {
            SCOPED_TRACE(testing::Message() << TypeName(layout.type) << ", " << layout.depth << " bits"
                                            << (layout.keyed ? ", tRNS" : "") << (interlaced ? ", interlaced" : ""));
            const QByteArray whole = PngFile(MadePicture(layout.type, layout.depth, layout.keyed, interlaced, 37, 19));
            const qsizetype pixelData = whole.indexOf("IDAT") + 4;
            const qsizetype pixelDataEnd = whole.indexOf("IEND") - 8;
            const FileOfBytes cut(whole.first((pixelData + pixelDataEnd) / 2));
            EXPECT_EQ(DecodePictureFile(cut.path(), kNoMemoryBound).failure, OpenFailure::DoesNotDecode);
        }
    }
}

TEST(PngTransparency, A16BitRgbPictureTakesItsKeyFromTheFirstWholeKeyChunkBeforeItsPixelData)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's allocator does not perturb the memory it hands out";
    const PngPicture keyed = MadePicture(Rgb, 16, true, false, 37, 19);
    const QByteArray key =
        BigEndian16(keyed.transparency[0]) + BigEndian16(keyed.transparency[1]) + BigEndian16(keyed.transparency[2]);
    const QByteArray otherKey = BigEndian16(1) + BigEndian16(2) + BigEndian16(3);
    QByteArray badChecksum = Chunk("tRNS", key);
    badChecksum[badChecksum.size() - 1] = char(~badChecksum[badChecksum.size() - 1]);
    const QByteArray text = Chunk("tEXt", QByteArray("Comment\0a key colour follows", 28));
    struct Case
    {
        const char *what;
        QByteArray beforePixels; ///< the chunks between the header and the pixel data
        QByteArray afterPixels;  ///< the chunks between the pixel data and the end
        bool keyHolds;
    };
    // clang-format off
    const Case cases[] = {
        {"the key among other chunks",                   text + Chunk("tRNS", key) + text, {},                  true},
        {"the key, then a second one",                   Chunk("tRNS", key) + Chunk("tRNS", otherKey), {},      true},
        {"a key of the wrong length, then the key",      Chunk("tRNS", key.first(4)) + Chunk("tRNS", key), {},  true},
        {"a key with a wrong checksum, then the key",    badChecksum + Chunk("tRNS", key), {},                  true},
        {"only a key with a wrong checksum",             badChecksum, {},                                       false},
        {"only a key after the pixel data",              {}, Chunk("tRNS", key),                                false},
    };
    // clang-format on
    PngPicture opaque = keyed;
    opaque.transparency.clear();
    const QByteArray plain = PngFile(opaque);
    const qsizetype pixelData = plain.indexOf("IDAT") - 4;
    const qsizetype end = plain.indexOf("IEND") - 4;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto [first, second] =
            DecodedTwiceWithinItsProbe(plain.first(pixelData) + c.beforePixels +
                                       plain.sliced(pixelData, end - pixelData) + c.afterPixels + plain.sliced(end));
        ASSERT_EQ(first.size(), QSize(keyed.width, keyed.height));
        EXPECT_TRUE(first == second);
        const PngPicture &expected = c.keyHolds ? keyed : opaque;
        EXPECT_EQ(WrongPixels(expected, first), 0);
    }
}

TEST(PngTransparency, TheViewWithoutKeysReadsAlikeHoweverItIsRead)
{
    const PngPicture keyed = MadePicture(Rgb, 16, true, false, 5, 3);
    PngPicture opaque = keyed;
    opaque.transparency.clear();
    const QByteArray plain = PngFile(opaque);
    const qsizetype pixelData = plain.indexOf("IDAT") - 4;
    const QByteArray key = Chunk("tRNS", BigEndian16(1) + BigEndian16(2) + BigEndian16(3));
    const QByteArray text = Chunk("tEXt", QByteArray("Comment\0between", 15));
    const QByteArray before = key + text + key;
    const QByteArray file = plain.first(pixelData) + before + plain.sliced(pixelData) + key;
    // Every byte as the file holds it, but for the types and checksums of the two key chunks before
    // the pixel data.
    const auto hiddenRightly = [&](const QByteArray &read) {
        if (read.size() != file.size())
            return false;
        for (const qsizetype chunk : {pixelData, pixelData + key.size() + text.size()}) {
            if (read.mid(chunk + 4, 4) == "tRNS" || read.mid(chunk + 14, 4) == file.mid(chunk + 14, 4))
                return false;
        }
        QByteArray unhidden = read;
        for (const qsizetype chunk : {pixelData, pixelData + key.size() + text.size()})
            unhidden.replace(chunk, key.size(), key);
        return unhidden == file;
    };
    struct Case
    {
        const char *what;
        qint64 readSize;
        bool againFromTheStart;
    };
    // clang-format off
    const Case cases[] = {
        {"in one read",                          file.size(), false},
        {"a byte at a time",                     1,           false},
        {"seven bytes at a time",                7,           false},
        {"in one read, then again",              file.size(), true},
        {"seven bytes at a time, then again",    7,           true},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QBuffer buffer;
        buffer.setData(file);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        PngKeyHiddenView view(buffer, pixelData);
        const auto readAll = [&view, &c] {
            QByteArray read;
            for (QByteArray piece = view.read(c.readSize); !piece.isEmpty(); piece = view.read(c.readSize))
                read += piece;
            return read;
        };
        EXPECT_TRUE(hiddenRightly(readAll()));
        if (c.againFromTheStart) {
            ASSERT_TRUE(view.seek(0));
            EXPECT_TRUE(hiddenRightly(readAll()));
        }
    }
}

// The view reads the file a piece at a time and walks the chunks in each: a key that spans two pieces is
// hidden in both, and a read that starts past chunks the walk has not seen, or goes back before them,
// hides the keys it reads all the same.
TEST(PngTransparency, TheViewHidesEveryKeyAcrossItsPiecesAndWhereverAReadStarts)
{
    const QByteArray plain = PngFile(MadePicture(Rgb, 16, false, false, 5, 3));
    const qsizetype pixelData = plain.indexOf("IDAT") - 4;
    const QByteArray key = Chunk("tRNS", BigEndian16(1) + BigEndian16(2) + BigEndian16(3));
    const QByteArray hidden = Chunk("keYs", QByteArray(key.size() - 12, '\0'));
    const QByteArray text = Chunk("tEXt", QByteArray("Comment\0between", 15));
    // The second key begins `shift` bytes before the end of the view's first piece: from there, through
    // every byte of it, to just after it.
    for (qint64 shift = 0; shift <= key.size(); ++shift) {
        SCOPED_TRACE(testing::Message() << "second key " << shift << " bytes before the piece's end");
        const qint64 secondKey = AlteredFileView::kPieceBytes - shift;
        const QByteArray filler = Chunk("prIv", QByteArray(secondKey - pixelData - key.size() - 12, 'p'));
        const QByteArray before = key + filler + key + text + key;
        const QByteArray file = plain.first(pixelData) + before + plain.sliced(pixelData) + key;
        QByteArray expected = file;
        for (const qint64 at : {qint64(pixelData), secondKey, secondKey + key.size() + text.size()})
            expected.replace(at, key.size(), hidden);
        for (const qint64 from : {qint64(0), pixelData + 5, secondKey - 3, secondKey + 2, secondKey + key.size() + 1}) {
            for (const qint64 readSize : {qint64(7), qint64(file.size())}) {
                SCOPED_TRACE(testing::Message() << "from " << from << ", " << readSize << " bytes at a time");
                QBuffer buffer;
                buffer.setData(file);
                ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
                PngKeyHiddenView view(buffer, pixelData);
                // Read once to its end, then from `from`: the second read goes back.
                for (const qint64 start : {qint64(file.size() - 1), from}) {
                    ASSERT_TRUE(view.seek(start));
                    QByteArray read;
                    for (QByteArray piece = view.read(readSize); !piece.isEmpty(); piece = view.read(readSize))
                        read += piece;
                    EXPECT_TRUE(read == expected.sliced(start)) << "from " << start;
                }
            }
        }
    }
}

// Qt's reader reads a PNG file a few bytes at a time: a chunk's head, then its checksum. The walk that
// looks for the key and the view that hides it read the file a piece at a time and look at each chunk
// once, so a file of many small chunks before its pixel data costs the system a few calls a megabyte,
// however many chunks it holds and wherever its keys lie, as it costs Qt's reader alone.
TEST(PngTransparency, ManySmallChunksCostAFewCallsOfTheSystemAMegabyte)
{
    constexpr int kChunks = 100'000;
    // Besides those of Qt's reader alone: a read and a seek for each 64 KB piece, and a few more.
    constexpr qint64 kMostCallsAMegabyte = 40;
    enum KeyAt
    {
        NoKey,
        BeforeTheChunks,
        AfterTheChunks,
        AmongThem, ///< one after every tenth of the chunks
    };
    struct Case
    {
        const char *what;
        ColourType type;
        int depth;
        KeyAt keyAt;
    };
    // clang-format off
    const Case cases[] = {
        {"16-bit RGB without a key",     Rgb,  16, NoKey},
        {"16-bit RGB, key first",        Rgb,  16, BeforeTheChunks},
        {"16-bit RGB, key last",         Rgb,  16, AfterTheChunks},
        {"16-bit RGB, keys among them",  Rgb,  16, AmongThem},
        {"8-bit RGB, key last",          Rgb,  8,  AfterTheChunks},
        {"16-bit grey, key last",        Grey, 16, AfterTheChunks},
    };
    // clang-format on
    const QByteArray empty = Chunk("prIv", {});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const PngPicture keyed = MadePicture(c.type, c.depth, true, false, 37, 19);
        const QByteArray keyedFile = PngFile(keyed);
        const qsizetype keyAt = keyedFile.indexOf("tRNS") - 4;
        const QByteArray key = keyedFile.sliced(keyAt, keyedFile.indexOf("IDAT") - 4 - keyAt);
        QByteArray chunks;
        switch (c.keyAt) {
        case NoKey:
            chunks = empty.repeated(kChunks);
            break;
        case BeforeTheChunks:
            chunks = key + empty.repeated(kChunks);
            break;
        case AfterTheChunks:
            chunks = empty.repeated(kChunks) + key;
            break;
        case AmongThem:
            chunks = (empty.repeated(kChunks / 10) + key).repeated(10);
            break;
        }
        PngPicture expected = keyed;
        if (c.keyAt == NoKey)
            expected.transparency.clear();
        const QByteArray bytes = keyedFile.first(keyAt) + chunks + keyedFile.sliced(keyAt + key.size());
        CountingFile file(bytes);
        PngKeyColour png(file);
        QImageReader reader(&png.Device(), "png");
        Picture picture;
        ASSERT_TRUE(reader.read(&picture));
        png.MakeKeyTransparent(picture);
        EXPECT_EQ(WrongPixels(expected, picture), 0);
        const qint64 megabytes = (bytes.size() >> 20) + 1;
        EXPECT_LE(file.calls, CallsOfQtsReader(bytes, "png") + kMostCallsAMegabyte * megabytes)
            << "for " << bytes.size() << " bytes";
    }
}
