// Opening GIF files:
// - a 64 x 48 picture whose data goes on after its last pixel with 600,000 codes of about 4,000 pixels
//   each (0.9 MB), against the same picture without them (3 KB): after the last pixel only the sub-blocks
//   the decoder has read ahead, up to 16 KB, are read, so the two take the same time (Qt's reader alone
//   took seconds over the codes);
// - a 4000 x 3000 picture of 256 colours written by giflib's encoder (about 9 MB), as the program opens
//   it (its probe, then its decode into fresh memory), against Qt's GIF reader alone reading it: the ratio
//   tells how close the decode is to a decoder's floor (Pillow's open takes about 0.8 of Qt's reader's
//   time; giflib's decode with the palette applied, about the same);
// - clear codes, which giflib paid for with its whole table of 4,096 entries each (a second a megabyte):
//   a 1 x 1 picture after a megabyte of clear codes against a picture of as many pixels coded a code a
//   pixel, and a 4000 x 3000 picture coded as a clear code and a colour a pixel against the same coded
//   as a colour a pixel, as encoders that write uncompressed GIF code it. A clear code should cost no
//   more than any other code: about 1, and about 2 for twice the codes.
#include "BenchPaired.h"
#include "BenchPictures.h"

#include "picture/RecycledPictureMemory.h"
#include "picture_files/PictureFileIO.h"

#include <gif_lib.h>

#include <QImageReader>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

/// Two colours, black and white: white where x / 3 + y / 2 is odd.
int Colour(int x, int y)
{
    return (x / 3 + y / 2) % 2;
}

/// A GIF file of the two-colour picture, a code a pixel at the smallest code size, then `codesPast`
/// codes past its last pixel: after a clear code, each stands for the entry made just before it, a
/// string one longer than the one before, until the table is full, then its last entry again and again.
QByteArray TwoColourGif(int codesPast)
{
    constexpr int kClear = 4;
    constexpr int kEnd = 5;
    constexpr int kMostCodes = 4096;
    std::vector<int> codes{kClear};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            codes.push_back(Colour(x, y));
    if (codesPast > 0) {
        codes.push_back(kClear);
        codes.push_back(0);
        for (int i = 0; i < codesPast; ++i)
            codes.push_back(std::min(kEnd + 1 + i, kMostCodes - 1));
    }
    codes.push_back(kEnd);

    QByteArray data;
    quint32 bits = 0;
    int bitCount = 0;
    int codeSize = 3;
    int nextEntry = kEnd + 1;
    bool first = true;
    for (const int code : codes) {
        bits |= quint32(code) << bitCount;
        for (bitCount += codeSize; bitCount >= 8; bitCount -= 8, bits >>= 8)
            data += char(bits & 0xFF);
        // The reader's table, one entry a code but after a clear code, and its code size.
        if (code == kClear) {
            codeSize = 3;
            nextEntry = kEnd + 1;
            first = true;
        } else if (first) {
            first = false;
        } else if (nextEntry < kMostCodes && ++nextEntry == (1 << codeSize) && codeSize < 12) {
            ++codeSize;
        }
    }
    if (bitCount > 0)
        data += char(bits & 0xFF);

    QByteArray file("GIF89a");
    const char screen[] = {char(kWidth), 0,          char(kHeight), 0, char(0x80), 0, 0, 0, 0, 0,
                           char(0xFF),   char(0xFF), char(0xFF)};
    file += QByteArray(screen, sizeof screen);
    const char descriptor[] = {0x2C, 0, 0, 0, 0, char(kWidth), 0, char(kHeight), 0, 0, 2};
    file += QByteArray(descriptor, sizeof descriptor);
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        file += char(block.size()) + block;
    }
    return file + '\0' + ';';
}

constexpr int kLargeWidth = 4000;
constexpr int kLargeHeight = 3000;

/// The colour index of the large picture's pixel (x, y): a gradient of 256 steps with a little noise
/// across it, as a photograph reduced to 256 colours looks to the codes.
int LargeIndex(int x, int y)
{
    const quint32 noise = (quint32(x) * 2654435761u ^ quint32(y) * 40503u) >> 29;
    return int((quint32(x + y) * 256 / (kLargeWidth + kLargeHeight) + noise) & 0xFF);
}

/// Writes the large picture at `path` through giflib's encoder; false where it could not.
bool WriteLargeGif(const QString &path)
{
    int error = 0;
    GifFileType *gif = EGifOpenFileName(path.toLocal8Bit().constData(), false, &error);
    if (!gif)
        return false;
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = {GifByteType(i), GifByteType(255 - i), GifByteType(i / 2)};
    ColorMapObject *map = GifMakeMapObject(256, colours);
    bool written = map && EGifPutScreenDesc(gif, kLargeWidth, kLargeHeight, 8, 0, map) == GIF_OK &&
                   EGifPutImageDesc(gif, 0, 0, kLargeWidth, kLargeHeight, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> row(kLargeWidth);
    for (int y = 0; y < kLargeHeight && written; ++y) {
        for (int x = 0; x < kLargeWidth; ++x)
            row[std::size_t(x)] = GifPixelType(LargeIndex(x, y));
        written = EGifPutLine(gif, row.data(), kLargeWidth) == GIF_OK;
    }
    GifFreeMapObject(map);
    return EGifCloseFile(gif, &error) == GIF_OK && written;
}

/// A GIF file of a `width` x `height` picture of LargeIndex's colours at a minimum code size of 8, of a
/// code a pixel: before each a clear code where `clearAPixel`, else a clear code every 250 codes, so that
/// every code is 9 bits wide; after `clearsFirst` clear codes.
QByteArray LiteralGif(int width, int height, bool clearAPixel, int clearsFirst = 0)
{
    constexpr int kClear = 256;
    constexpr int kEnd = 257;
    QByteArray data;
    data.reserve(qsizetype(width) * height * (clearAPixel ? 9 : 5) / 4 + clearsFirst * 9 / 8 + 16);
    quint64 bits = 0;
    int bitCount = 0;
    const auto put = [&](int code) {
        bits |= quint64(code) << bitCount;
        for (bitCount += 9; bitCount >= 8; bitCount -= 8, bits >>= 8)
            data += char(bits & 0xFF);
    };
    for (int i = 0; i < clearsFirst; ++i)
        put(kClear);
    int sinceClear = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (clearAPixel || sinceClear++ % 250 == 0)
                put(kClear);
            put(LargeIndex(x, y));
        }
    }
    put(kEnd);
    if (bitCount > 0)
        data += char(bits & 0xFF);

    QByteArray file("GIF89a");
    const char screen[] = {
        char(width & 0xFF), char(width >> 8), char(height & 0xFF), char(height >> 8), char(0xF7), 0, 0};
    file += QByteArray(screen, sizeof screen);
    for (int i = 0; i < 256; ++i) {
        file += char(i);
        file += char(255 - i);
        file += char(i / 2);
    }
    const char descriptor[] = {
        0x2C, 0, 0, 0, 0, char(width & 0xFF), char(width >> 8), char(height & 0xFF), char(height >> 8), 0, 8};
    file += QByteArray(descriptor, sizeof descriptor);
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        file += char(block.size()) + block;
    }
    return file + '\0' + ';';
}

/// The files, made on first use and kept until the program ends; a path is empty where its file could
/// not be written.
struct GifFiles
{
    QTemporaryDir folder;
    QString withCodesPast;
    QString without;
    QString large;
    QString clearCodes;   ///< 1 x 1, after a megabyte of clear codes
    QString asManyPixels; ///< 888 x 1000, a code a pixel
    QString clearAPixel;  ///< 4000 x 3000, a clear code and a colour a pixel
    QString aCodeAPixel;  ///< 4000 x 3000, a colour a pixel
};

const GifFiles &TheGifFiles()
{
    static const std::unique_ptr<GifFiles> files = [] {
        auto made = std::make_unique<GifFiles>();
        const QString withCodesPast = made->folder.filePath(QStringLiteral("codes_past_last_pixel.gif"));
        const QString without = made->folder.filePath(QStringLiteral("plain.gif"));
        if (WriteBytes(withCodesPast, TwoColourGif(600'000)))
            made->withCodesPast = withCodesPast;
        if (WriteBytes(without, TwoColourGif(0)))
            made->without = without;
        const QString large = made->folder.filePath(QStringLiteral("large.gif"));
        if (WriteLargeGif(large))
            made->large = large;
        const auto write = [&made](const char *name, const QByteArray &bytes, QString &path) {
            const QString filePath = made->folder.filePath(QLatin1String(name));
            if (WriteBytes(filePath, bytes))
                path = filePath;
        };
        write("clear_codes.gif", LiteralGif(1, 1, false, 888'888), made->clearCodes);
        write("as_many_pixels.gif", LiteralGif(888, 1000, false), made->asManyPixels);
        write("clear_a_pixel.gif", LiteralGif(kLargeWidth, kLargeHeight, true), made->clearAPixel);
        write("a_code_a_pixel.gif", LiteralGif(kLargeWidth, kLargeHeight, false), made->aCodeAPixel);
        return made;
    }();
    return *files;
}

/// Opens the file as a window or a batch run opens a picture; false unless it shows the picture.
bool Opened(const QString &path)
{
    const Picture picture = LoadPicture(path);
    benchmark::DoNotOptimize(picture.constBits());
    return picture.size() == QSize(kWidth, kHeight) && picture.pixel(kWidth - 1, kHeight - 1) == qRgb(0, 0, 0) &&
           picture.pixel(kWidth - 4, kHeight - 1) == qRgb(255, 255, 255);
}

void BM_OpenGifCodesPastLastPixelAgainstWithout(benchmark::State &state)
{
    const GifFiles &files = TheGifFiles();
    if (files.withCodesPast.isEmpty() || files.without.isEmpty()) {
        state.SkipWithError("the files could not be made");
        return;
    }
    TimeInPairs(
        state, 20, [&files] { return Opened(files.withCodesPast); }, [&files] { return Opened(files.without); });
}
BENCHMARK(BM_OpenGifCodesPastLastPixelAgainstWithout)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

/// Whether `picture` is the large picture, judged by a pixel near its far corner.
bool IsLarge(const QImage &picture)
{
    benchmark::DoNotOptimize(picture.constBits());
    const int index = LargeIndex(kLargeWidth - 2, kLargeHeight - 3);
    return picture.size() == QSize(kLargeWidth, kLargeHeight) &&
           picture.pixel(kLargeWidth - 2, kLargeHeight - 3) == qRgb(index, 255 - index, index / 2);
}

void BM_OpenGifAgainstQtsReader(benchmark::State &state)
{
    const GifFiles &files = TheGifFiles();
    if (files.large.isEmpty()) {
        state.SkipWithError("the file could not be made");
        return;
    }
    // Into fresh memory, as Qt's reader decodes into: the picture released before is not reused.
    TimeInPairs(
        state, 10,
        [&files] {
            ReleaseRecycledPictureMemory();
            return IsLarge(LoadPicture(files.large));
        },
        [&files] {
            QImageReader reader(files.large, "gif");
            return IsLarge(reader.read());
        });
}
BENCHMARK(BM_OpenGifAgainstQtsReader)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

/// Whether the file at `path` opens at `size`, with LargeIndex's colour at its far corner.
bool OpensAt(const QString &path, QSize size)
{
    const Picture picture = LoadPicture(path);
    benchmark::DoNotOptimize(picture.constBits());
    const int index = LargeIndex(size.width() - 1, size.height() - 1);
    return picture.size() == size &&
           picture.pixel(size.width() - 1, size.height() - 1) == qRgb(index, 255 - index, index / 2);
}

void BM_OpenGifClearCodesAgainstAsManyPixelCodes(benchmark::State &state)
{
    const GifFiles &files = TheGifFiles();
    if (files.clearCodes.isEmpty() || files.asManyPixels.isEmpty()) {
        state.SkipWithError("the files could not be made");
        return;
    }
    TimeInPairs(
        state, 20, [&files] { return OpensAt(files.clearCodes, QSize(1, 1)); },
        [&files] { return OpensAt(files.asManyPixels, QSize(888, 1000)); });
}
BENCHMARK(BM_OpenGifClearCodesAgainstAsManyPixelCodes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_OpenGifClearAPixelAgainstACodeAPixel(benchmark::State &state)
{
    const GifFiles &files = TheGifFiles();
    if (files.clearAPixel.isEmpty() || files.aCodeAPixel.isEmpty()) {
        state.SkipWithError("the files could not be made");
        return;
    }
    const QSize size(kLargeWidth, kLargeHeight);
    TimeInPairs(
        state, 10, [&files, size] { return OpensAt(files.clearAPixel, size); },
        [&files, size] { return OpensAt(files.aCodeAPixel, size); });
}
BENCHMARK(BM_OpenGifClearAPixelAgainstACodeAPixel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
