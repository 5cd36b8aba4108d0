#include "OpenMPOFile.h"

#include "MpoFrames.h"
#include "PictureFile.h"
#include "PictureFormats.h"
#include "app/Exceptions.h"
#include "app/Module1.h"

#include <QFile>
#include <QFileInfo>

namespace Module1 {

namespace {

// Camera files hold a few tens of megabytes; a file beyond this is refused rather than read whole.
constexpr qint64 kLargestFile = qint64(1) << 30;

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
