#include "PictureForQtWriter.h"

#include <QColorSpace>
#include <QList>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr QRgb kOpaqueBlack = 0xFF000000u;
constexpr QRgb kOpaqueWhite = 0xFFFFFFFFu;
/// The entries of an 8-bit colour table that every index reaches.
constexpr int kWholeTable = 256;
/// The most colours Qt's BMP writer writes in 4 bits a pixel.
constexpr int kMostFourBitColours = 16;

bool IsOneBit(const Picture &picture)
{
    return picture.format() == QImage::Format_Mono || picture.format() == QImage::Format_MonoLSB;
}

/// The picture's colour table with an entry for each index its pixels hold, each missing one in the
/// colour Qt's conversions, through which the program shows the picture, give it.
QList<QRgb> CoveringTable(const Picture &picture)
{
    QList<QRgb> table = picture.colorTable();
    if (IsOneBit(picture)) {
        if (table.isEmpty())
            table.append(kOpaqueBlack);
        if (table.size() < 2)
            table.append(kOpaqueWhite);
        return table;
    }
    if (table.size() >= kWholeTable)
        return table;
    uchar largest = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const uchar *row = picture.constScanLine(y);
        largest = std::max(largest, *std::max_element(row, row + picture.width()));
    }
    if (table.size() <= largest)
        table.resize(largest + 1, kOpaqueBlack);
    return table;
}

/// The picture with `table`: the picture itself where it has that table already.
Picture WithTable(const Picture &picture, const QList<QRgb> &table)
{
    if (table == picture.colorTable())
        return picture;
    // A copy of the pixels, or nil where memory runs out: Qt copies a shared picture to change its table.
    Picture copy = picture;
    copy.setColorTable(table);
    return copy;
}

/// A new picture of `picture`'s size and what is written beside its pixels (resolution, offset, colour
/// space, texts), in `format` with `table`; nil where memory runs out.
Picture NewRowsLike(const Picture &picture, QImage::Format format, const QList<QRgb> &table)
{
    Picture copy(picture.size(), format);
    if (copy.isNull())
        return copy;
    copy.setDotsPerMeterX(picture.dotsPerMeterX());
    copy.setDotsPerMeterY(picture.dotsPerMeterY());
    copy.setOffset(picture.offset());
    copy.setColorSpace(picture.colorSpace());
    for (const QString &key : picture.textKeys())
        copy.setText(key, picture.text(key));
    if (!table.isEmpty())
        copy.setColorTable(table);
    return copy;
}

uchar Reversed(uchar bits)
{
    bits = uchar((bits & 0xF0) >> 4 | (bits & 0x0F) << 4);
    bits = uchar((bits & 0xCC) >> 2 | (bits & 0x33) << 2);
    return uchar((bits & 0xAA) >> 1 | (bits & 0x55) << 1);
}

/// The 1-bit `picture` as Format_Mono with `table`, each row's bits after its last pixel and bytes to
/// its end zero.
Picture CleanOneBitRows(const Picture &picture, const QList<QRgb> &table)
{
    Picture copy = NewRowsLike(picture, QImage::Format_Mono, table);
    if (copy.isNull())
        return copy;
    const qsizetype bytes = (picture.width() + 7) / 8;
    const int lastBits = (picture.width() - 1) % 8 + 1;
    const auto lastMask = uchar(0xFF << (8 - lastBits));
    const bool leastFirst = picture.format() == QImage::Format_MonoLSB;
    for (int y = 0; y < picture.height(); ++y) {
        const uchar *from = picture.constScanLine(y);
        uchar *to = copy.scanLine(y);
        if (leastFirst)
            std::transform(from, from + bytes, to, Reversed);
        else
            std::memcpy(to, from, size_t(bytes));
        to[bytes - 1] &= lastMask;
        std::memset(to + bytes, 0, size_t(copy.bytesPerLine() - bytes));
    }
    return copy;
}

/// The 1- or 8-bit `picture` as 8-bit `format` with `table`, each row's bytes after its last pixel zero;
/// a pixel of a 1-bit picture becomes `bitValues` of its bit.
Picture CleanByteRows(const Picture &picture, QImage::Format format, const QList<QRgb> &table,
                      std::array<uchar, 2> bitValues = {0, 1})
{
    Picture copy = NewRowsLike(picture, format, table);
    if (copy.isNull())
        return copy;
    const int width = picture.width();
    const bool leastFirst = picture.format() == QImage::Format_MonoLSB;
    for (int y = 0; y < picture.height(); ++y) {
        const uchar *from = picture.constScanLine(y);
        uchar *to = copy.scanLine(y);
        if (!IsOneBit(picture)) {
            std::memcpy(to, from, size_t(width));
        } else {
            for (int x = 0; x < width; ++x) {
                const int shift = leastFirst ? x % 8 : 7 - x % 8;
                to[x] = bitValues[(from[x / 8] >> shift) & 1];
            }
        }
        std::memset(to + width, 0, size_t(copy.bytesPerLine() - width));
    }
    return copy;
}

QList<QRgb> WholeTable(QList<QRgb> table)
{
    table.resize(kWholeTable, kOpaqueBlack);
    return table;
}

Picture PaletteForTiff(const Picture &picture)
{
    // The TIFF writer writes a palette without its alpha.
    if (picture.hasAlphaChannel())
        return picture.convertToFormat(QImage::Format_ARGB32);
    if (picture.format() == QImage::Format_Indexed8)
        return WithTable(picture, WholeTable(picture.colorTable()));
    // The TIFF writer reads a 1-bit picture's table only for which of black and white is 0.
    const QList<QRgb> table = CoveringTable(picture);
    const bool blackAndWhite = table.size() == 2 && ((table[0] == kOpaqueBlack && table[1] == kOpaqueWhite) ||
                                                     (table[0] == kOpaqueWhite && table[1] == kOpaqueBlack));
    if (!blackAndWhite)
        return CleanByteRows(picture, QImage::Format_Indexed8, WholeTable(table));
    // Its rows are copied bit by bit, the bits past the last pixel left as fresh memory holds them,
    // unless the pixels fill whole bytes.
    if (picture.width() % 8 == 0)
        return WithTable(picture, table);
    return CleanByteRows(picture, QImage::Format_Grayscale8, {}, {uchar(qGray(table[0])), uchar(qGray(table[1]))});
}

Picture PaletteForBmp(const Picture &picture)
{
    const QList<QRgb> table = CoveringTable(picture);
    // The BMP writer copies whole 1- and 8-bit rows, row ends included; it packs pictures of up to 16
    // colours into 4 bits a pixel from their pixels alone.
    const bool wholeRows = IsOneBit(picture) || table.size() > kMostFourBitColours;
    const bool rowEnds = IsOneBit(picture) ? picture.width() % 32 != 0 : picture.bytesPerLine() != picture.width();
    if (!wholeRows || !rowEnds)
        return WithTable(picture, table);
    return IsOneBit(picture) ? CleanOneBitRows(picture, table) : CleanByteRows(picture, QImage::Format_Indexed8, table);
}

Picture GreyForBmp(const Picture &picture)
{
    // The BMP writer converts grey to this palette, rows whose ends fresh memory fills.
    if (picture.bytesPerLine() == picture.width())
        return picture;
    QList<QRgb> greys(kWholeTable);
    for (int i = 0; i < kWholeTable; ++i)
        greys[i] = qRgb(i, i, i);
    return CleanByteRows(picture, QImage::Format_Indexed8, greys);
}

} // namespace

Picture PictureForQtWriter(const Picture &picture, const char *format)
{
    const bool tiff = qstricmp(format, "TIFF") == 0 || qstricmp(format, "TIF") == 0;
    const bool bmp = qstricmp(format, "BMP") == 0;
    switch (picture.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
        return tiff  ? PaletteForTiff(picture)
               : bmp ? PaletteForBmp(picture)
                     : WithTable(picture, CoveringTable(picture));
    case QImage::Format_Grayscale8:
        return bmp ? GreyForBmp(picture) : picture;
    default:
        return picture;
    }
}
