#include "PictureBudget.h"

#include <QFile>

#include <algorithm>

namespace {

QString Gigabytes(qint64 bytes)
{
    return QString::number(double(bytes) / 1e9, 'f', 1);
}

QString SizeText(QSize size)
{
    return QStringLiteral("%1 \u00D7 %2").arg(size.width()).arg(size.height());
}

} // namespace

qint64 PictureBytes(QSize size)
{
    return qint64(size.width()) * size.height() * 4;
}

qint64 DecodeBytes(QSize size, QImage::Format decoded, qint64 decoderBytes)
{
    const QImage::Format format = decoded == QImage::Format_Invalid ? QImage::Format_ARGB32 : decoded;
    // Rows of whole 32-bit words, as QImage lays them out.
    const qint64 bitsPerPixel = QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 decodedBytes = (qint64(size.width()) * bitsPerPixel + 31) / 32 * 4 * size.height();
    const qint64 copy = format == QImage::Format_RGB32 ? 0 : PictureBytes(size);
    return decodedBytes + copy + decoderBytes;
}

qint64 AvailableMemory()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    // The file is small and kernel-made, but it is read line by line all the same, never to its end.
    // Its size reads 0, so it is at its end until read: only an empty line says the text is over.
    for (int line = 0; line < 64; ++line) {
        const QByteArray text = meminfo.readLine(256);
        if (text.isEmpty())
            break;
        if (!text.startsWith("MemAvailable:"))
            continue;
        bool ok = false;
        const qint64 kilobytes = text.mid(13).trimmed().split(' ').value(0).toLongLong(&ok);
        return ok ? kilobytes * 1024 : -1;
    }
    return -1;
}

Budget BudgetFor(qint64 bytes, qint64 available)
{
    if (available >= 0 && bytes > available)
        return Budget::BeyondMemory;
    return bytes > kPictureBudgetBytes ? Budget::AskFirst : Budget::Within;
}

QString OverBudgetQuestion(const QString &fileName, const PictureProbe &probe)
{
    return QStringLiteral("%1 is %2 pixels and needs about %3 GB of memory. Open it anyway?")
        .arg(fileName, SizeText(probe.size), Gigabytes(probe.bytes));
}

QString OverMemoryMessage(const QString &fileName, const PictureProbe &probe, qint64 available)
{
    return QStringLiteral("%1 is %2 pixels and needs about %3 GB of memory, more than the %4 GB available. "
                          "It cannot be opened.")
        .arg(fileName, SizeText(probe.size), Gigabytes(probe.bytes), Gigabytes(available));
}

QString OtherFormatMessage(const QString &fileName, const char *otherFormat)
{
    return QStringLiteral("%1 is %2; Quendrel opens BMP, JPEG, GIF, PNG, TIFF and MPO files.")
        .arg(fileName, QLatin1String(otherFormat));
}

QString UnreadLayoutMessage(const QString &fileName, const char *unreadLayout)
{
    return QStringLiteral("%1 is %2, which Quendrel does not read.").arg(fileName, QLatin1String(unreadLayout));
}

QString OverBatchBudgetMessage(const QString &fileName, const PictureProbe &probe)
{
    return QStringLiteral("%1 needs about %2 GB of memory, more than a batch run takes on (%3 GB): a run passes "
                          "over it.")
        .arg(fileName, Gigabytes(probe.bytes), Gigabytes(kPictureBudgetBytes));
}

qint64 QuietAllowedBytes(qint64 available)
{
    return available >= 0 ? std::min(available, kPictureBudgetBytes) : kPictureBudgetBytes;
}

qint64 AcceptedBytes(const PictureProbe &probe, qint64 available)
{
    return std::max(probe.bytes, QuietAllowedBytes(available));
}

OpenFailure QuietVerdict(const PictureProbe &probe)
{
    if (probe.failure != OpenFailure::None)
        return probe.failure;
    switch (BudgetFor(probe.bytes, AvailableMemory())) {
    case Budget::Within:
        return OpenFailure::None;
    case Budget::AskFirst:
        return OpenFailure::OverBudget;
    case Budget::BeyondMemory:
        return OpenFailure::OverMemory;
    }
    return OpenFailure::OverBudget;
}
