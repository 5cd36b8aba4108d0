#include "GifDecode.h"

#include "ChunkedReader.h"
#include "GifBlocks.h"
#include "GifColours.h"
#include "GifRows.h"
#include "PictureBudget.h"
#include "app/PictureType.h"
#include "picture/RecycledPictureMemory.h"

#include <gif_lib.h>

#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

/// Screens of this many pixels or more do not decode, as they never have.
constexpr qint64 kMostScreenPixels = qint64(16384) * 16384;

/// The pixels a frame may have decoded that the screen does not show: those of the rows to the right of
/// it, and, in an interlaced frame reaching below it, of the rows of the first passes below it. Beyond
/// them the frame's time goes by pixels nobody sees: this many take giflib about a third of a second
/// on data of a code a pixel, far less on data that packs thousands of pixels into a code.
constexpr qint64 kMostHiddenPixels = qint64(1) << 24;

/// What the decode holds besides the picture and a row of the frame: giflib's state, its code table
/// among it, and the chunk the file is read through.
constexpr qint64 kDecoderStateBytes = 32 * 1024 + 64 * 1024;

/// The widest and tallest frame a GIF descriptor can name.
constexpr int kMostFrameSide = 0xFFFF;

bool IsMinimumCodeSize(int size)
{
    return size >= 2 && size <= 8;
}

/// Whether the picture `first` and its plan make decodes at all: the rules DeclaredGif names.
bool Decodable(const GifFirstPicture &first, const GifRowPlan &plan)
{
    const QSize canvas = plan.canvas;
    const qint64 shown = qint64(plan.shown.width()) * plan.shown.height();
    return IsMinimumCodeSize(first.minimumCodeSize) && !canvas.isEmpty() && canvas.width() <= kMaxPictureSide &&
           canvas.height() <= kMaxPictureSide && qint64(canvas.width()) * canvas.height() < kMostScreenPixels &&
           plan.pixelsDecoded - shown <= kMostHiddenPixels;
}

QImage::Format FormatOf(const GifFirstPicture &first)
{
    return first.transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32;
}

qint64 DecoderBytes(const GifFirstPicture &first)
{
    return kDecoderStateBytes + first.frame.width();
}

/// @brief What giflib reads: a head of our own, then the picture's data from the file.
///
/// The blocks before the data are walked by our own walk, so giflib is shown a screen without colours
/// and an image descriptor of its own, then the data. giflib reads a picture's data on to its
/// terminator once it has given the last pixel the descriptor names; told of a frame of more pixels
/// than are decoded, it never gets there, and nothing after the last row decoded is read.
struct GifSource
{
    QByteArray head;
    qsizetype headRead = 0;
    ChunkedReader *reader = nullptr;
};

QByteArray GiflibHead(int minimumCodeSize, qint64 pixelsDecoded)
{
    // Decodable bounds the pixels decoded far below what a descriptor can name.
    const int rows = int(pixelsDecoded / kMostFrameSide + 1);
    const char side[] = {char(kMostFrameSide & 0xFF), char(kMostFrameSide >> 8)};
    const char bytes[] = {'G', 'I', 'F', '8', '9', 'a',
                          // The screen: its size unused, no colour table, background and aspect unused.
                          side[0], side[1], side[0], side[1], '\0', '\0', '\0',
                          // An image descriptor at (0, 0), as wide as any, of `rows`, no colour table, not interlaced.
                          '\x2C', '\0', '\0', '\0', '\0', side[0], side[1], char(rows & 0xFF), char(rows >> 8), '\0',
                          char(minimumCodeSize)};
    return QByteArray(bytes, qsizetype(sizeof(bytes)));
}

int ReadFromSource(GifFileType *gif, GifByteType *into, int count)
{
    GifSource &source = *static_cast<GifSource *>(gif->UserData);
    const int fromHead = int(std::min<qsizetype>(count, source.head.size() - source.headRead));
    std::memcpy(into, source.head.constData() + source.headRead, std::size_t(fromHead));
    source.headRead += fromHead;
    if (fromHead == count)
        return count;
    return source.reader->Bytes(into + fromHead, count - fromHead) ? count : 0;
}

struct GifClose
{
    void operator()(GifFileType *gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

/// Where giflib failed for want of memory, the picture is refused as one the memory cannot hold.
void ThrowWhereMemoryLacked(int error)
{
    if (error == D_GIF_ERR_NOT_ENOUGH_MEM)
        throw std::bad_alloc();
}

/// Gives the canvas outside `shown` the screen's colour.
void FillAround(Picture &picture, const QRect &shown, QRgb colour)
{
    for (int y = 0; y < picture.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        if (y < shown.top() || y > shown.bottom()) {
            std::fill(row, row + picture.width(), colour);
        } else {
            std::fill(row, row + shown.left(), colour);
            std::fill(row + shown.left() + shown.width(), row + picture.width(), colour);
        }
    }
}

/// Decodes the rows `plan` names of `first`'s data, read by `reader` from past its minimum code size,
/// into `picture`: false where giflib fails.
bool DecodeRows(ChunkedReader &reader, const GifFirstPicture &first, const GifRowPlan &plan, const GifColours &colours,
                Picture &picture)
{
    GifSource source{GiflibHead(first.minimumCodeSize, plan.pixelsDecoded), 0, &reader};
    int error = 0;
    const std::unique_ptr<GifFileType, GifClose> gif(DGifOpen(&source, ReadFromSource, &error));
    if (!gif) {
        ThrowWhereMemoryLacked(error);
        return false;
    }
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR || DGifGetImageDesc(gif.get()) == GIF_ERROR) {
        ThrowWhereMemoryLacked(gif->Error);
        return false;
    }
    const QRect frame = first.frame;
    std::vector<GifPixelType> line(std::size_t(frame.width()));
    uchar *const bits = picture.bits();
    const qsizetype bytesPerLine = picture.bytesPerLine();
    for (int dataRow = 0; dataRow < plan.rowsDecoded; ++dataRow) {
        if (DGifGetLine(gif.get(), line.data(), frame.width()) == GIF_ERROR) {
            ThrowWhereMemoryLacked(gif->Error);
            return false;
        }
        const int y = frame.top() + GifFrameRow(dataRow, frame.height(), first.interlaced);
        if (y > plan.shown.bottom())
            continue;
        QRgb *row = reinterpret_cast<QRgb *>(bits + y * bytesPerLine) + plan.shown.left();
        for (int x = 0; x < plan.shown.width(); ++x)
            row[x] = colours.ofIndex[line[std::size_t(x)]];
    }
    return true;
}

} // namespace

std::optional<GifDeclaration> DeclaredGif(QIODevice &device)
{
    const std::optional<GifFirstPicture> first = WalkToGifFirstPicture(device);
    if (!first)
        return std::nullopt;
    const GifRowPlan plan = GifRowPlanOf(*first);
    if (!Decodable(*first, plan))
        return std::nullopt;
    return GifDeclaration{plan.canvas, FormatOf(*first), DecoderBytes(*first)};
}

Picture DecodeGif(QIODevice &file, qint64 mostBytes)
{
    ChunkedReader reader(file);
    const std::optional<GifFirstPicture> walked = WalkToGifFirstPicture(reader);
    if (!walked)
        return {};
    const GifFirstPicture &first = *walked;
    const GifRowPlan plan = GifRowPlanOf(first);
    if (!Decodable(first, plan) || DecodeBytes(plan.canvas, FormatOf(first), DecoderBytes(first)) > mostBytes)
        return {};
    // Not filled: every pixel is written, the screen around the frame and the frame's rows on it.
    Picture picture = NewPictureInRecycledMemory(plan.canvas.width(), plan.canvas.height());
    if (picture.isNull())
        throw std::bad_alloc();
    picture.reinterpretAsFormat(FormatOf(first));
    const GifColours colours = GifColoursOf(first);
    FillAround(picture, plan.shown, colours.screen);
    if (plan.rowsDecoded > 0 && !DecodeRows(reader, first, plan, colours, picture))
        return {};
    return picture;
}
