#include "GifDecode.h"

#include "ChunkedReader.h"
#include "GifBlocks.h"
#include "GifColours.h"
#include "GifLzw.h"
#include "GifRows.h"
#include "PictureBudget.h"
#include "app/PictureType.h"
#include "picture/RecycledPictureMemory.h"

#include <QIODevice>

#include <algorithm>
#include <new>
#include <vector>

namespace {

/// Screens of this many pixels or more do not decode, as they never have.
constexpr qint64 kMostScreenPixels = qint64(16384) * 16384;

/// The pixels a frame may have decoded that the screen does not show: those of the rows to the right of
/// it, and, in an interlaced frame reaching below it, of the rows of the first passes below it. Beyond
/// them the frame's time goes by pixels nobody sees: this many take the decoder some tens of
/// milliseconds on data of a code a pixel (giflib took a third of a second), far less on data that packs
/// thousands of pixels into a code.
constexpr qint64 kMostHiddenPixels = qint64(1) << 24;

/// What the decode holds besides the picture and a row of the frame: the decoder's code table and
/// stack, and the chunk the file is read through.
constexpr qint64 kDecoderStateBytes = 32 * 1024 + 64 * 1024;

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
/// into `picture`: false where the data ends or breaks off first.
bool DecodeRows(ChunkedReader &reader, const GifFirstPicture &first, const GifRowPlan &plan, const GifColours &colours,
                Picture &picture)
{
    GifLzw lzw(reader, first.minimumCodeSize);
    const QRect frame = first.frame;
    std::vector<uchar> line(std::size_t(frame.width()));
    uchar *const bits = picture.bits();
    const qsizetype bytesPerLine = picture.bytesPerLine();
    for (int dataRow = 0; dataRow < plan.rowsDecoded; ++dataRow) {
        if (!lzw.Pixels(line.data(), frame.width()))
            return false;
        // An interlaced frame reaching below the screen has rows there among those decoded.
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
