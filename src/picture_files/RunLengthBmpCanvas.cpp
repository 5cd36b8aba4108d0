#include "RunLengthBmpCanvas.h"

#include <QByteArray>
#include <QtEndian>

#include <cstdlib>
#include <new>

namespace {

constexpr quint32 kRunLength8 = 1;
constexpr quint32 kRunLength4 = 2;

} // namespace

std::optional<Picture> RunLengthBmpCanvas(const QByteArray &head)
{
    if (head.size() < kRunLengthBmpHeadBytes || !head.startsWith("BM"))
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const uchar *>(head.constData());
    // Qt's reader reads the compression from these headers only; any other is read as the oldest,
    // which has none.
    const qint32 infoSize = qFromLittleEndian<qint32>(bytes + 14);
    if (infoSize != 40 && infoSize != 64 && infoSize != 108 && infoSize != 124)
        return std::nullopt;
    const qint64 width = qFromLittleEndian<qint32>(bytes + 18);
    const qint64 height = std::abs(qint64(qFromLittleEndian<qint32>(bytes + 22)));
    const int bitCount = qFromLittleEndian<quint16>(bytes + 28);
    const quint32 compression = qFromLittleEndian<quint32>(bytes + 30);
    // The reader refuses codes of any other depth, and a picture without pixels.
    if (!(compression == kRunLength8 && bitCount == 8) && !(compression == kRunLength4 && bitCount == 4))
        return std::nullopt;
    if (width <= 0 || height == 0)
        return std::nullopt;
    if (width > kMaxPictureSide || height > kMaxPictureSide)
        return Picture();
    Picture canvas(int(width), int(height), QImage::Format_Indexed8);
    if (canvas.isNull())
        throw std::bad_alloc();
    canvas.fill(0);
    return canvas;
}
