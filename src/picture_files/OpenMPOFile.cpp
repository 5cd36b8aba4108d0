#include "OpenMPOFile.h"

#include "FileReadFailure.h"
#include "FileReads.h"
#include "JpegDecode.h"
#include "JpegFileDecode.h"
#include "JpegHeader.h"
#include "PictureSignature.h"
#include "picture/BothAtOnce.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <new>
#include <optional>

namespace Module1 {

namespace {

// Camera files hold a few tens of megabytes; a file beyond this is refused rather than read.
constexpr qint64 kLargestFile = qint64(1) << 30;

bool Decodable(QSize size)
{
    return !size.isEmpty() && size.width() <= kMaxPictureSide && size.height() <= kMaxPictureSide;
}

/// What a pair of views declares, and the memory their reader holds besides: the buffers they are read
/// through.
struct ViewProbes
{
    PictureProbe left;
    PictureProbe right;
    qint64 readerBytes = 0;

    bool Readable() const { return left.failure == OpenFailure::None && right.failure == OpenFailure::None; }
    PictureProbe Probe() const
    {
        if (!Readable())
            return {OpenFailure::DoesNotDecode, {}, 0};
        const QSize larger = PictureBytes(left.size) >= PictureBytes(right.size) ? left.size : right.size;
        return {OpenFailure::None, larger, left.bytes + right.bytes + readerBytes};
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
PictureProbe DeclaredView(MpoBytes &bytes, qint64 offset, qint64 size)
{
    // A view's header ends where the view does.
    MpoBytesDevice view(bytes, offset, size);
    if (!IsJpeg(view.peek(2)))
        return {OpenFailure::DoesNotDecode, {}, 0};
    return DeclaredJpegAt(view, 0);
}

ViewProbes DeclaredViews(MpoBytes &bytes, const MpoFrames &frames)
{
    return {DeclaredView(bytes, frames.leftOffset, frames.leftSize),
            DeclaredView(bytes, frames.rightOffset, frames.rightSize), kMpoReaderBytes};
}

/// Whether views of `probes` may decode: None, DoesNotDecode where a size cannot be read, or OverBudget.
OpenFailure Verdict(const ViewProbes &probes, qint64 allowedBytes)
{
    const PictureProbe probe = probes.Probe();
    if (probe.failure != OpenFailure::None)
        return probe.failure;
    return probe.bytes <= allowedBytes ? OpenFailure::None : OpenFailure::OverBudget;
}

MpoViews Views(std::pair<Picture, Picture> decoded, MpoFrames::Found found)
{
    const bool both = !decoded.first.isNull() && !decoded.second.isNull();
    if (!both)
        return {{}, {}, OpenFailure::DoesNotDecode, found};
    return {std::move(decoded.first), std::move(decoded.second), OpenFailure::None, found};
}

/// Decodes the views `frames` names, straight from the file, once their declared sizes are within
/// `allowedBytes`.
MpoViews DecodeViews(HandleBytes &bytes, const MpoFrames &frames, qint64 allowedBytes)
{
    const ViewProbes probes = DeclaredViews(bytes, frames);
    if (const OpenFailure verdict = Verdict(probes, allowedBytes); verdict != OpenFailure::None)
        return {{}, {}, verdict, frames.found};
    // Each decode checks the header it reads itself, and may take what its header declared, its read
    // buffer and half of what the bound leaves over.
    const qint64 spare = (allowedBytes - probes.Probe().bytes) / 2;
    const int handle = bytes.Handle();
    const auto decode = [handle, spare](qint64 offset, qint64 size, const PictureProbe &declared) {
        return DecodeJpegFileRegion(handle, offset, size, declared.bytes + kJpegReadBufferBytes + spare);
    };
    const auto [left, right] =
        MakeBothAtOnce<DecodedPicture>([&] { return decode(frames.leftOffset, frames.leftSize, probes.left); },
                                       [&] { return decode(frames.rightOffset, frames.rightSize, probes.right); });
    if (left.failure == OpenFailure::Unreadable || right.failure == OpenFailure::Unreadable)
        return {{}, {}, OpenFailure::Unreadable, frames.found};
    return Views({left.picture, right.picture}, frames.found);
}

/// Opens `file` when it is a regular file no larger than any camera's.
OpenFailure OpenInput(QFile &input)
{
    // Opening a FIFO or a device would block or read without end: only regular files are read.
    if (!QFileInfo(input.fileName()).isFile() || !input.open(QIODevice::ReadOnly))
        return OpenFailure::Unreadable;
    return input.size() > kLargestFile ? OpenFailure::Unreadable : OpenFailure::None;
}

/// Why a file in which no two views were found gives none: a picture of a format its signature names
/// (a WebP picture given as .mpo) is that, not an MPO file that lacks a header.
std::pair<OpenFailure, const char *> NoViews(MpoBytes &bytes)
{
    const PictureSignature signature = PictureSignatureOf(bytes.At(0, kPictureSignatureBytes));
    if (signature.otherFormat)
        return {OpenFailure::OtherFormat, signature.otherFormat};
    return {OpenFailure::DoesNotDecode, nullptr};
}

} // namespace

MpoProbe ProbeMPOFile(const QString &file)
{
    BoundedReadFile input(file);
    if (const OpenFailure failure = OpenInput(input); failure != OpenFailure::None)
        return {{failure, {}, 0}, MpoFrames::Found::LackingHeader};
    HandleBytes bytes(input.handle(), input.size());
    const MpoFrames frames = FindMpoFrames(bytes);
    if (bytes.Failed())
        return {{OpenFailure::Unreadable, {}, 0}, MpoFrames::Found::LackingHeader};
    if (!frames.HasBothViews()) {
        const auto [failure, otherFormat] = NoViews(bytes);
        return {{failure, {}, 0, otherFormat}, frames.found};
    }
    MpoProbe probe{DeclaredViews(bytes, frames).Probe(), frames.found};
    if (probe.probe.failure != OpenFailure::None && frames.found == MpoFrames::Found::Index) {
        const MpoFrames split = FindMpoFramesByPattern(bytes);
        if (split.HasBothViews())
            probe = {DeclaredViews(bytes, split).Probe(), split.found};
    }
    if (bytes.Failed())
        return {{OpenFailure::Unreadable, {}, 0}, MpoFrames::Found::LackingHeader};
    return probe;
}

MpoViews OpenMPOFile(const QString &file, qint64 allowedBytes)
try {
    BoundedReadFile input(file);
    if (const OpenFailure failure = OpenInput(input); failure != OpenFailure::None)
        return {{}, {}, failure, MpoFrames::Found::LackingHeader};
    HandleBytes bytes(input.handle(), input.size());
    const MpoFrames frames = FindMpoFrames(bytes);
    if (bytes.Failed())
        return {{}, {}, OpenFailure::Unreadable, MpoFrames::Found::LackingHeader};
    if (!frames.HasBothViews()) {
        const auto [failure, otherFormat] = NoViews(bytes);
        return {{}, {}, failure, frames.found, otherFormat};
    }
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
    if (bytes.Failed())
        return {{}, {}, OpenFailure::Unreadable, MpoFrames::Found::LackingHeader};
    return views;
} catch (const std::bad_alloc &) {
    // The views, or what they are read through, are more than the memory holds: refused as views the
    // memory cannot hold, and the program goes on.
    return {{}, {}, OpenFailure::OverMemory};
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
