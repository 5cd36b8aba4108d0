#include "OpenMPOFile.h"

#include "FileReadAhead.h"
#include "JpegDecode.h"
#include "MpoFrames.h"
#include "PictureFile.h"
#include "PictureFormats.h"
#include "app/Exceptions.h"
#include "app/Module1.h"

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

// The view's bytes stay in the file's buffer: the decoder reads them where they are. A JPEG view comes
// 32-bit already, and the conversion then shares its pixels instead of copying them.
Picture DecodeView(const QByteArray &bytes, qsizetype offset, qsizetype size)
{
    return ConvertPictureTo32Bit(DecodePicture(QByteArray::fromRawData(bytes.constData() + offset, size)));
}

std::pair<Picture, Picture> DecodeViews(const QByteArray &bytes, const MpoFrames &frames)
{
    return MakeBothAtOnce([&] { return DecodeView(bytes, frames.leftOffset, frames.leftSize); },
                          [&] { return DecodeView(bytes, frames.rightOffset, frames.rightSize); });
}

bool BothDecoded(const std::pair<Picture, Picture> &views)
{
    return !views.first.isNull() && !views.second.isNull();
}

/// The views the index among the file's first bytes names, each decoded while the file is still being
/// read; std::nullopt wherever that does not give both views as JPEG pictures (no such index, a view
/// that does not decode, or one only Qt's reader decodes): then the whole file is to be read and looked
/// at again, which finds the same views where this finds them.
std::optional<std::pair<Picture, Picture>> DecodeViewsWhileReading(const QFile &input)
{
    const qint64 size = input.size();
    if (size <= kHeadSize)
        return std::nullopt;
    QByteArray bytes(size, Qt::Uninitialized);
    if (ReadFileAt(input.handle(), bytes.data(), 0, kHeadSize) != kHeadSize)
        return std::nullopt;
    const std::optional<MpoFrames> frames = FindMpoFramesByIndex(QByteArrayView(bytes.constData(), kHeadSize), size);
    if (!frames)
        return std::nullopt;
    const auto part = [](qint64 offset, qint64 size) {
        return FileReadAhead::Part{offset, size, std::clamp(kHeadSize - offset, qint64(0), size)};
    };
    FileReadAhead reading(input.handle(), bytes.data(),
                          {part(frames->leftOffset, frames->leftSize), part(frames->rightOffset, frames->rightSize)});
    const auto decode = [&](std::size_t index, qint64 offset) {
        const ArrivingBytes view{bytes.constData() + offset,
                                 [&reading, index](qsizetype had) { return reading.WaitBeyond(index, had); }};
        return DecodeJpeg(view).value_or(Picture());
    };
    std::pair<Picture, Picture> views =
        MakeBothAtOnce([&] { return decode(0, frames->leftOffset); }, [&] { return decode(1, frames->rightOffset); });
    if (!BothDecoded(views))
        return std::nullopt;
    return views;
}

} // namespace

bool OpenMPOFile(const QString &file)
{
    // Opening a FIFO or a device would block or read without end: only regular files are read.
    QFile input(file);
    if (!QFileInfo(file).isFile() || !input.open(QIODevice::ReadOnly))
        return false;
    if (input.size() > kLargestFile)
        throw RuntimeException(FileFailure(
            u"read", file, QStringLiteral("File too large for an MPO file (over %1 MB)").arg(kLargestFile >> 20)));
    if (std::optional<std::pair<Picture, Picture>> views = DecodeViewsWhileReading(input)) {
        gPicture = views->first;
        gPicture2 = views->second;
        return true;
    }
    const QByteArray bytes = input.readAll();
    if (input.error() != QFileDevice::NoError)
        throw RuntimeException(FileFailure(u"read", file, input.errorString()));
    input.close();

    const MpoFrames frames = FindMpoFrames(bytes);
    const QString displayName = QFileInfo(file).fileName();
    switch (frames.found) {
    case MpoFrames::Found::LackingHeader:
        ShowMessageBox(displayName + QStringLiteral(" - Invalid MPO File. Lacking Header."), 2);
        return false;
    case MpoFrames::Found::NotEnoughHeaders:
        ShowMessageBox(displayName + QStringLiteral(" - Invalid MPO File. Not enough headers."), 2);
        return false;
    case MpoFrames::Found::Index:
    case MpoFrames::Found::Pattern:
        break;
    }

    std::pair<Picture, Picture> views = DecodeViews(bytes, frames);
    if (!BothDecoded(views) && frames.found == MpoFrames::Found::Index) {
        // The index can lie where the pictures are whole: split the file as if it had none.
        const MpoFrames split = FindMpoFramesByPattern(bytes);
        if (split.HasBothViews())
            views = DecodeViews(bytes, split);
    }
    if (!BothDecoded(views))
        return false;
    gPicture = views.first;
    gPicture2 = views.second;
    return true;
}

} // namespace Module1
