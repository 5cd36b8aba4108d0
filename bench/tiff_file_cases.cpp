// Decoding a 24-megapixel LZW RGB TIFF file by the reader of our own against Qt's TIFF reader, its
// baseline, on a file Qt's writer makes: checking every strip and reading through our own buffers should
// cost next to nothing beside libtiff's decode. And a 24-megapixel Deflate RGB TIFF file, with and without
// horizontal differencing, against the same picture uncompressed: each strip should be inflated once.
#include "BenchPaired.h"
#include "BenchPictures.h"

#include "picture_files/PictureBudget.h"
#include "picture_files/TiffDecode.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <tiffio.h>

namespace {

/// Made on first use and kept until the program ends; empty when it could not be written.
const QByteArray &CameraTiff()
{
    static const QByteArray bytes = [] {
        QByteArray made;
        QBuffer buffer(&made);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "tiff");
        // Qt's writer's LZW compression.
        writer.setCompression(1);
        return writer.write(SyntheticPhoto(6000, 4000, 0, 3)) ? made : QByteArray();
    }();
    return bytes;
}

/// The picture of CameraTiff as libtiff's writer makes it of `compression`, with `predictor`, in strips of
/// 16 rows; empty when it could not be written.
QByteArray WrittenByLibtiff(int compression, int predictor)
{
    const Picture picture = SyntheticPhoto(6000, 4000, 0, 3).convertToFormat(QImage::Format_RGB888);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("picture.tif"));
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return {};
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, picture.width());
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, picture.height());
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    if (predictor != PREDICTOR_NONE)
        TIFFSetField(tiff, TIFFTAG_PREDICTOR, predictor);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
    bool written = true;
    for (int y = 0; y < picture.height() && written; ++y)
        written = TIFFWriteScanline(tiff, const_cast<uchar *>(picture.constScanLine(y)), uint32_t(y)) == 1;
    TIFFClose(tiff);
    QFile file(path);
    return written && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool DecodedByOurs(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const Picture picture = DecodeTiff(buffer, kNoMemoryBound).picture;
    benchmark::DoNotOptimize(picture.constBits());
    return picture.size() == QSize(6000, 4000);
}

bool DecodedByQt(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "tiff");
    reader.setAutoTransform(false);
    const QImage picture = reader.read();
    benchmark::DoNotOptimize(picture.constBits());
    return picture.size() == QSize(6000, 4000);
}

void BM_DecodeTiffAgainstQtsReader(benchmark::State &state)
{
    const QByteArray &bytes = CameraTiff();
    TimeInPairs(
        state, 10, [&bytes] { return DecodedByOurs(bytes); }, [&bytes] { return DecodedByQt(bytes); });
}
BENCHMARK(BM_DecodeTiffAgainstQtsReader)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

/// Argument: 0 without a predictor, 1 with horizontal differencing.
void BM_DecodeDeflateTiffAgainstUncompressed(benchmark::State &state)
{
    static const QByteArray uncompressed = WrittenByLibtiff(COMPRESSION_NONE, PREDICTOR_NONE);
    static const QByteArray deflated[] = {WrittenByLibtiff(COMPRESSION_ADOBE_DEFLATE, PREDICTOR_NONE),
                                          WrittenByLibtiff(COMPRESSION_ADOBE_DEFLATE, PREDICTOR_HORIZONTAL)};
    const QByteArray &bytes = deflated[state.range(0)];
    TimeInPairs(
        state, 10, [&bytes] { return DecodedByOurs(bytes); }, [] { return DecodedByOurs(uncompressed); });
}
BENCHMARK(BM_DecodeDeflateTiffAgainstUncompressed)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
