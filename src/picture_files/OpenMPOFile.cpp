#include "OpenMPOFile.h"

#include "FileReadAhead.h"
#include "FileReadFailure.h"
#include "JpegDecode.h"
#include "JpegHeader.h"
#include "PictureFileIO.h"
#include "picture/BothAtOnce.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace Module1 {

namespace {

// Camera files hold a few tens of megabytes; a file beyond this is refused rather than read whole.
constexpr qint64 kLargestFile = qint64(1) << 30;

// The index lies among the first picture's header segments, a few of at most 64 KB each.
constexpr qint64 kHeadSize = qint64(256) << 10;

bool Decodable(QSize size)
{
    return !size.isEmpty() && size.width() <= kMaxPictureSide && size.height() <= kMaxPictureSide;
}

/// What a pair of views declares, and the file they are read from: the reader holds the whole file in
/// memory while both views decode at once.
struct ViewProbes
{
    PictureProbe left;
    PictureProbe right;
    qint64 fileBytes = 0;

    bool Readable() const { return left.failure == OpenFailure::None && right.failure == OpenFailure::None; }
    PictureProbe Probe() const
    {
        if (!Readable())
            return {OpenFailure::DoesNotDecode, {}, 0};
        const QSize larger = PictureBytes(left.size) >= PictureBytes(right.size) ? left.size : right.size;
        return {OpenFailure::None, larger, left.bytes + right.bytes + fileBytes};
    }
};

/// What the JPEG picture at `offset` of `input` declares, as DecodeJpeg counts its memory.
PictureProbe DeclaredJpegAt(QIODevice &input, qint64 offset)
{
    if (!input.seek(offset))
        return {OpenFailure::DoesNotDecode, {}, 0};
    const std::optional<JpegFrame> frame = JpegDeclaredFrame(input);
    if (!frame || !Decodable(frame->size))
        return {OpenFailure::DoesNotDecode, {}, 0};
    return {OpenFailure::None, frame->size,
            DecodeBytes(frame->size, QImage::Format_RGB32, JpegCoefficientBytes(*frame))};
}

/// What the view of `size` bytes at `offset` of `bytes` declares; a view is JPEG data or nothing.
PictureProbe DeclaredView(const QByteArray &bytes, qsizetype offset, qsizetype size)
{
    QBuffer view;
    view.setData(QByteArray::fromRawData(bytes.constData() + offset, size));
    if (!view.open(QIODevice::ReadOnly) || !IsJpeg(view.peek(2)))
        return {OpenFailure::DoesNotDecode, {}, 0};
    return DeclaredJpegAt(view, 0);
}

ViewProbes DeclaredViews(const QByteArray &bytes, const MpoFrames &frames)
{
    return {DeclaredView(bytes, frames.leftOffset, frames.leftSize),
            DeclaredView(bytes, frames.rightOffset, frames.rightSize), bytes.size()};
}

/// Whether views of `probes` may decode: None, DoesNotDecode where a size cannot be read, or OverBudget.
OpenFailure Verdict(const ViewProbes &probes, qint64 allowedBytes)
{
    const PictureProbe probe = probes.Probe();
    if (probe.failure != OpenFailure::None)
        return probe.failure;
    return probe.bytes <= allowedBytes ? OpenFailure::None : OpenFailure::OverBudget;
}

// The view's bytes stay in the file's buffer: the decoder reads them where they are. A view is JPEG data,
// decoded by the JPEG decoder alone, and comes 32-bit already.
Picture DecodeView(const QByteArray &bytes, qsizetype offset, qsizetype size)
{
    return DecodeJpeg(QByteArrayView(bytes.constData() + offset, size)).value_or(Picture());
}

MpoViews Views(std::pair<Picture, Picture> decoded, MpoFrames::Found found)
{
    const bool both = !decoded.first.isNull() && !decoded.second.isNull();
    if (!both)
        return {{}, {}, OpenFailure::DoesNotDecode, found};
    return {std::move(decoded.first), std::move(decoded.second), OpenFailure::None, found};
}

/// Decodes the views `frames` names once their declared sizes are within `allowedBytes`.
MpoViews DecodeViews(const QByteArray &bytes, const MpoFrames &frames, qint64 allowedBytes)
{
    if (const OpenFailure verdict = Verdict(DeclaredViews(bytes, frames), allowedBytes); verdict != OpenFailure::None)
        return {{}, {}, verdict, frames.found};
    return Views(MakeBothAtOnce<Picture>([&] { return DecodeView(bytes, frames.leftOffset, frames.leftSize); },
                                         [&] { return DecodeView(bytes, frames.rightOffset, frames.rightSize); }),
                 frames.found);
}

/// Opens `file` when it is a regular file no larger than any camera's.
OpenFailure OpenInput(QFile &input)
{
    // Opening a FIFO or a device would block or read without end: only regular files are read.
    if (!QFileInfo(input.fileName()).isFile() || !input.open(QIODevice::ReadOnly))
        return OpenFailure::Unreadable;
    return input.size() > kLargestFile ? OpenFailure::Unreadable : OpenFailure::None;
}

/// The index among the file's first bytes, when they hold one; they are read into `bytes`, which holds
/// at least the first kHeadSize bytes of a file larger than that.
std::optional<MpoFrames> IndexInHead(const QFile &input, QByteArray &bytes)
{
    const qint64 size = input.size();
    if (size <= kHeadSize)
        return std::nullopt;
    if (ReadFileAt(input.handle(), bytes.data(), 0, kHeadSize) != kHeadSize)
        return std::nullopt;
    return FindMpoFramesByIndex(QByteArrayView(bytes.constData(), kHeadSize), size);
}

/// The views the index among the file's first bytes names, each decoded while the file is still being
/// read; std::nullopt wherever that does not give both views as JPEG pictures within `allowedBytes` (no
/// such index, a view that does not decode, or one only Qt's reader decodes): then the whole file is to
/// be read and looked at again, which finds the same views where this finds them.
std::optional<MpoViews> DecodeViewsWhileReading(QFile &input, qint64 allowedBytes)
{
    QByteArray bytes(std::max(input.size(), qint64(0)), Qt::Uninitialized);
    const std::optional<MpoFrames> frames = IndexInHead(input, bytes);
    if (!frames)
        return std::nullopt;
    const ViewProbes probes{DeclaredJpegAt(input, frames->leftOffset), DeclaredJpegAt(input, frames->rightOffset),
                            input.size()};
    if (Verdict(probes, allowedBytes) != OpenFailure::None)
        return std::nullopt;
    // The views are read after their headers were: each decode checks the header it reads itself, and
    // may take what its header declared and half of what the bound leaves over.
    const qint64 spare = (allowedBytes - probes.Probe().bytes) / 2;
    const qint64 mostBytes[] = {probes.left.bytes + spare, probes.right.bytes + spare};
    const auto part = [](qint64 offset, qint64 size) {
        return FileReadAhead::Part{offset, size, std::clamp(kHeadSize - offset, qint64(0), size)};
    };
    FileReadAhead reading(input.handle(), bytes.data(),
                          {part(frames->leftOffset, frames->leftSize), part(frames->rightOffset, frames->rightSize)});
    const auto decode = [&](std::size_t index, qint64 offset) {
        const ArrivingBytes view{bytes.constData() + offset,
                                 [&reading, index](qsizetype had) { return reading.WaitBeyond(index, had); }};
        return DecodeJpeg(view, mostBytes[index]).value_or(Picture());
    };
    MpoViews views = Views(MakeBothAtOnce<Picture>([&] { return decode(0, frames->leftOffset); },
                                                   [&] { return decode(1, frames->rightOffset); }),
                           MpoFrames::Found::Index);
    if (views.failure != OpenFailure::None)
        return std::nullopt;
    return views;
}

QByteArray ReadWhole(QFile &input, bool &failed)
{
    input.seek(0);
    QByteArray bytes = input.readAll();
    failed = input.error() != QFileDevice::NoError;
    return bytes;
}

} // namespace

MpoProbe ProbeMPOFile(const QString &file)
{
    QFile input(file);
    if (const OpenFailure failure = OpenInput(input); failure != OpenFailure::None)
        return {{failure, {}, 0}, MpoFrames::Found::LackingHeader};
    {
        QByteArray head(std::clamp(input.size(), qint64(0), kHeadSize), Qt::Uninitialized);
        if (const std::optional<MpoFrames> frames = IndexInHead(input, head)) {
            const ViewProbes probes{DeclaredJpegAt(input, frames->leftOffset),
                                    DeclaredJpegAt(input, frames->rightOffset), input.size()};
            if (probes.Readable())
                return {probes.Probe(), MpoFrames::Found::Index};
        }
    }
    bool failed = false;
    const QByteArray bytes = ReadWhole(input, failed);
    if (failed)
        return {{OpenFailure::Unreadable, {}, 0}, MpoFrames::Found::LackingHeader};
    const MpoFrames frames = FindMpoFrames(bytes);
    if (!frames.HasBothViews())
        return {{OpenFailure::DoesNotDecode, {}, 0}, frames.found};
    const ViewProbes probes = DeclaredViews(bytes, frames);
    if (!probes.Readable() && frames.found == MpoFrames::Found::Index) {
        const MpoFrames split = FindMpoFramesByPattern(bytes);
        if (split.HasBothViews())
            return {DeclaredViews(bytes, split).Probe(), split.found};
    }
    return {probes.Probe(), frames.found};
}

MpoViews OpenMPOFile(const QString &file, qint64 allowedBytes)
{
    QFile input(file);
    if (const OpenFailure failure = OpenInput(input); failure != OpenFailure::None)
        return {{}, {}, failure, MpoFrames::Found::LackingHeader};
    if (std::optional<MpoViews> views = DecodeViewsWhileReading(input, allowedBytes))
        return *views;
    bool failed = false;
    const QByteArray bytes = ReadWhole(input, failed);
    if (failed)
        return {{}, {}, OpenFailure::Unreadable, MpoFrames::Found::LackingHeader};
    input.close();

    const MpoFrames frames = FindMpoFrames(bytes);
    if (!frames.HasBothViews())
        return {{}, {}, OpenFailure::DoesNotDecode, frames.found};
    MpoViews views = DecodeViews(bytes, frames, allowedBytes);
    if (views.failure != OpenFailure::None && frames.found == MpoFrames::Found::Index) {
        // The index can lie where the pictures are whole: split the file as if it had none.
        const MpoFrames split = FindMpoFramesByPattern(bytes);
        if (split.HasBothViews()) {
            MpoViews splitViews = DecodeViews(bytes, split, allowedBytes);
            if (splitViews.failure == OpenFailure::None || views.failure != OpenFailure::OverBudget)
                views = std::move(splitViews);
        }
    }
    return views;
}

QString InvalidMpoMessage(const QString &file, MpoFrames::Found found)
{
    const QString displayName = QFileInfo(file).fileName();
    switch (found) {
    case MpoFrames::Found::LackingHeader:
        return displayName + QStringLiteral(" - Invalid MPO File. Lacking Header.");
    case MpoFrames::Found::NotEnoughHeaders:
        return displayName + QStringLiteral(" - Invalid MPO File. Not enough headers.");
    case MpoFrames::Found::Index:
    case MpoFrames::Found::Pattern:
        break;
    }
    return {};
}

QString UnreadableMpoMessage(const QString &file)
{
    return CouldNotReadMessage(file, kLargestFile);
}

} // namespace Module1
