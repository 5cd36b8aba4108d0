#pragma once

// PNG files built from known samples by the PNG format's rules alone, through zlib, and the colours the
// format gives their pixels. Header-only, like PixelFixtures.h.

#include "support/PerturbedMemory.h"
#include "support/PictureAsFile.h"

#include "picture_files/PictureFileIO.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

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

inline int Channels(ColourType type)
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

inline int Sample(const PngPicture &png, int x, int y, int channel)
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
inline QByteArray Rows(const PngPicture &png, int x0, int y0, int dx, int dy)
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

/// Every filtered row of `png`, as its pixel data holds them before they are compressed: pass by pass
/// where it is interlaced.
inline QByteArray FilteredRows(const PngPicture &png)
{
    if (!png.interlaced)
        return Rows(png, 0, 0, 1, 1);
    QByteArray rows;
    for (const Adam7Pass &pass : kAdam7) {
        if (pass.x < png.width && pass.y < png.height)
            rows += Rows(png, pass.x, pass.y, pass.dx, pass.dy);
    }
    return rows;
}

inline QByteArray Chunk(const char *type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(data.size()), chunk.data());
    const QByteArray body = QByteArray(type, 4) + data;
    QByteArray crc(4, '\0');
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))), crc.data());
    return chunk + body + crc;
}

/// A chunk's head alone: the length it claims and its type, with no data or checksum behind it.
inline QByteArray ChunkHead(const char *type, quint32 length)
{
    QByteArray head(4, '\0');
    qToBigEndian(length, head.data());
    return head + QByteArray(type, 4);
}

inline QByteArray BigEndian16(int value)
{
    QByteArray bytes(2, '\0');
    qToBigEndian(quint16(value), bytes.data());
    return bytes;
}

/// @brief The chunks of a PNG file, in the order the PNG format gives them.
struct PngParts
{
    QByteArray head;    ///< the signature and the header chunk
    QByteArray palette; ///< for Palette, its PLTE chunk; empty otherwise
    QByteArray key;     ///< the tRNS chunk, where the picture has one
    QByteArray pixels;  ///< the pixel data, in one IDAT chunk
    QByteArray end;     ///< the IEND chunk
};

/// The chunks of a PNG file of `png`, built from the PNG format's rules alone.
inline PngParts PngFileParts(const PngPicture &png)
{
    QByteArray header(13, '\0');
    qToBigEndian(quint32(png.width), header.data());
    qToBigEndian(quint32(png.height), header.data() + 4);
    header[8] = char(png.depth);
    header[9] = char(png.type);
    header[12] = char(png.interlaced ? 1 : 0);
    PngParts parts;
    parts.head = QByteArray("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header);
    if (png.type == Palette) {
        QByteArray entries;
        for (const QRgb colour : png.palette)
            entries += QByteArray(1, char(qRed(colour))) + char(qGreen(colour)) + char(qBlue(colour));
        parts.palette = Chunk("PLTE", entries);
    }
    if (!png.transparency.empty()) {
        QByteArray values;
        for (const int value : png.transparency)
            values += png.type == Palette ? QByteArray(1, char(value)) : BigEndian16(value);
        parts.key = Chunk("tRNS", values);
    }
    parts.pixels = Chunk("IDAT", qCompress(FilteredRows(png)).mid(4));
    parts.end = Chunk("IEND", {});
    return parts;
}

/// Where a chunk stands among a picture's chunks.
enum class Place
{
    BeforePixels,
    BetweenPixelChunks,
    AfterPixels,
};

/// The file of `parts`, whose pixel data is split in two chunks, with `chunk` at `place`.
inline QByteArray WithChunkAt(const PngParts &parts, const QByteArray &chunk, Place place)
{
    const QByteArray data = parts.pixels.mid(8, parts.pixels.size() - 12);
    const QByteArray firstHalf = Chunk("IDAT", data.first(data.size() / 2));
    const QByteArray secondHalf = Chunk("IDAT", data.sliced(data.size() / 2));
    switch (place) {
    case Place::BeforePixels:
        return parts.head + chunk + firstHalf + secondHalf + parts.end;
    case Place::BetweenPixelChunks:
        return parts.head + firstHalf + chunk + secondHalf + parts.end;
    case Place::AfterPixels:
        return parts.head + firstHalf + secondHalf + chunk + parts.end;
    }
    return {};
}

/// A PNG file of `png`, built from the PNG format's rules alone.
inline QByteArray PngFile(const PngPicture &png)
{
    const PngParts parts = PngFileParts(png);
    return parts.head + parts.palette + parts.key + parts.pixels + parts.end;
}

/// A sample of `depth` bits scaled to 8 bits, as the PNG format scales it.
inline int Scaled(int sample, int depth)
{
    const int most = (1 << depth) - 1;
    return (sample * 255 + most / 2) / most;
}

/// The colour the PNG format gives pixel (x, y) of `png`, without premultiplied alpha.
inline QRgb ExpectedPixel(const PngPicture &png, int x, int y)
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
/// need only be transparent. The first few are reported where `report`.
inline int WrongPixels(const PngPicture &png, const Picture &decoded, bool report = true)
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
            if (!right && ++wrong <= 3 && report)
                ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << got << " for " << want;
        }
    }
    return wrong;
}

/// A `width` x `height` picture of `type` at `depth` bits, with a tRNS chunk where `keyed`. Of the
/// samples, one pixel in five is the key colour (or a palette entry with alpha), one in five differs
/// from it in the lowest bit of one sample, which a key compared after reducing 16 bits to 8 misses,
/// and the rest are spread over every value the depth holds.
inline PngPicture MadePicture(ColourType type, int depth, bool keyed, bool interlaced, int width, int height)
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

inline const char *TypeName(ColourType type)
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
inline std::vector<Layout> EveryLayout()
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
inline std::pair<Picture, Picture> DecodedTwiceWithinItsProbe(const QByteArray &bytes)
{
    const FileOfBytes file(bytes);
    const PictureProbe probe = ProbePictureFile(file.path());
    EXPECT_EQ(probe.failure, OpenFailure::None);
    return DecodedTwice(kPerturbs, [&file, &probe] { return DecodePictureFile(file.path(), probe.bytes).picture; });
}

/// Text as a text chunk of `type` holds it: a keyword, then the text, compressed where the type says.
inline QByteArray TextChunkData(const char *type, const QByteArray &keyword, const QByteArray &text)
{
    const QByteArray name(type, 4);
    if (name == "zTXt")
        return keyword + '\0' + '\0' + qCompress(text).mid(4);
    if (name == "iTXt")
        return keyword + '\0' + '\0' + '\0' + "en" + '\0' + '\0' + text;
    return keyword + '\0' + text;
}

/// An international text chunk's data whose text is compressed.
inline QByteArray CompressedInternationalText(const QByteArray &keyword, const QByteArray &text)
{
    return keyword + '\0' + '\1' + '\0' + "en" + '\0' + '\0' + qCompress(text).mid(4);
}

/// `chunk` with its checksum wrong.
inline QByteArray WithWrongChecksum(QByteArray chunk)
{
    chunk.back() = char(chunk.back() ^ 0x5A);
    return chunk;
}

/// The decode of `bytes`, and how it agrees with Qt's reader on the same bytes, pixels and description.
inline void ExpectDecodedAsQtsReader(const QByteArray &bytes)
{
    const DecodedPicture ours = OpenedAsFile(bytes);
    QBuffer buffer;
    buffer.setData(bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QImageReader reader(&buffer, "png");
    Picture theirs;
    ASSERT_TRUE(reader.read(&theirs));
    ASSERT_EQ(ours.failure, OpenFailure::None);
    const Picture &picture = ours.picture;
    EXPECT_EQ(picture.format(), theirs.format());
    EXPECT_TRUE(picture == theirs);
    EXPECT_EQ(picture.colorTable(), theirs.colorTable());
    EXPECT_EQ(picture.textKeys(), theirs.textKeys());
    for (const QString &key : theirs.textKeys())
        EXPECT_EQ(picture.text(key), theirs.text(key)) << qPrintable(key);
    EXPECT_EQ(picture.dotsPerMeterX(), theirs.dotsPerMeterX());
    EXPECT_EQ(picture.dotsPerMeterY(), theirs.dotsPerMeterY());
    EXPECT_EQ(picture.offset(), theirs.offset());
    EXPECT_TRUE(picture.colorSpace() == theirs.colorSpace());
    EXPECT_EQ(picture.colorSpace().description(), theirs.colorSpace().description());
}

/// Whether Qt's reader reads `bytes`; where it does, ExpectDecodedAsQtsReader, and where it does not,
/// the decode refuses them too.
inline void ExpectOutcomeOfQtsReader(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QImageReader reader(&buffer, "png");
    if (reader.read().isNull())
        EXPECT_EQ(OpenedAsFile(bytes).failure, OpenFailure::DoesNotDecode);
    else
        ExpectDecodedAsQtsReader(bytes);
}
