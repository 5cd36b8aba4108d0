// Decoding a 24-megapixel LZW RGB TIFF file by the reader of our own against Qt's TIFF reader, its
// baseline, on a file Qt's writer makes: checking every strip and reading through our own buffers should
// cost next to nothing beside libtiff's decode.
#include "BenchPaired.h"
#include "BenchPictures.h"

#include "picture_files/PictureBudget.h"
#include "picture_files/TiffDecode.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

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

} // namespace
