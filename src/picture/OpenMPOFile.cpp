#include "OpenMPOFile.h"

#include "PictureFormats.h"
#include "MpoFrames.h"
#include "PictureFile.h"
#include "app/Exceptions.h"
#include "app/Module1.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace Module1 {

namespace {

// Camera files hold a few tens of megabytes; a file beyond this is refused rather than read whole.
constexpr qint64 kLargestFile = qint64(1) << 30;

// The view's bytes stay in the file's buffer: the decoder reads them where they are.
Picture DecodeView(const QByteArray &bytes, qsizetype offset, qsizetype size)
{
    return ConvertPictureTo32Bit(DecodePicture(QByteArray::fromRawData(bytes.constData() + offset, size)));
}

struct DecodedView
{
    Picture picture;
    std::exception_ptr error;
};

/// Decodes both views at once, the right one on a pool thread: a camera picture takes tens of
/// milliseconds to decode, and the two do not depend on each other.
std::pair<Picture, Picture> DecodeViews(const QByteArray &bytes, const MpoFrames &frames)
{
    // The decoder's size limit is raised once, here, so the two decoders only read it.
    AllowLargePictures();
    QFuture<DecodedView> right = QtConcurrent::run([&bytes, &frames] {
        DecodedView view;
        try {
            view.picture = DecodeView(bytes, frames.rightOffset, frames.rightSize);
        } catch (...) {
            view.error = std::current_exception();
        }
        return view;
    });
    Picture left;
    try {
        left = DecodeView(bytes, frames.leftOffset, frames.leftSize);
    } catch (...) {
        right.waitForFinished();
        throw;
    }
    const DecodedView decodedRight = right.result();
    if (decodedRight.error)
        std::rethrow_exception(decodedRight.error);
    return {left, decodedRight.picture};
}

} // namespace

bool OpenMPOFile(const QString &file)
{
    // Opening a FIFO or a device would block or read without end: only regular files are read.
    QFile input(file);
    if (!QFileInfo(file).isFile() || !input.open(QIODevice::ReadOnly))
        return false;
    if (input.size() > kLargestFile)
        throw RuntimeException(QStringLiteral("%1 is too large for an MPO file.").arg(file));
    const QByteArray bytes = input.readAll();
    if (input.error() != QFileDevice::NoError)
        throw RuntimeException(QStringLiteral("Cannot read %1: %2").arg(file, input.errorString()));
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

    const auto [left, right] = DecodeViews(bytes, frames);
    if (left.isNull() || right.isNull())
        return false;
    gPicture = left;
    gPicture2 = right;
    return true;
}

} // namespace Module1
