#include "OpenMPOFile.h"

#include "ColorFilters.h"
#include "MpoFrames.h"
#include "PictureFile.h"
#include "app/Exceptions.h"
#include "app/Module1.h"

#include <QFile>
#include <QFileInfo>

namespace Module1 {

namespace {

// The view's bytes stay in the file's buffer: the decoder reads them where they are.
Picture DecodeView(const QByteArray &bytes, qsizetype offset, qsizetype size)
{
    return ConvertPictureTo32Bit(DecodePicture(QByteArray::fromRawData(bytes.constData() + offset, size)));
}

} // namespace

bool OpenMPOFile(const QString &file)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return false;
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

    const Picture left = DecodeView(bytes, frames.leftOffset, frames.leftSize);
    if (left.isNull())
        return false;
    const Picture right = DecodeView(bytes, frames.rightOffset, frames.rightSize);
    if (right.isNull())
        return false;
    gPicture = left;
    gPicture2 = right;
    return true;
}

} // namespace Module1
