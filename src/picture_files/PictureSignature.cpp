#include "PictureSignature.h"

#include <cctype>

namespace {

/// @brief A format the program does not read, told by what its files begin with.
struct OtherSignature
{
    QByteArrayView start;
    const char *name;
};

// Netpbm's magic numbers are followed by white space; RIFF files are told apart at their form type.
// clang-format off
constexpr OtherSignature kOtherSignatures[] = {
    {QByteArrayView("\0\0\1\0", 4), "an ICO picture"},
    {QByteArrayView("\0\0\2\0", 4), "a CUR picture"},
    {"icns",              "an ICNS picture"},
    {"\x8AMNG\r\n\x1A\n",   "a MNG animation"},
    {"#define",           "an XBM picture"},
    {"/* XPM */",         "an XPM picture"},
};
constexpr const char *kNetpbmNames[] = {
    "a PBM picture", "a PGM picture", "a PPM picture", "a PBM picture", "a PGM picture", "a PPM picture",
    "a PAM picture",
};
// clang-format on

bool IsRiffWebp(QByteArrayView head)
{
    return head.size() >= 12 && head.first(4) == "RIFF" && head.sliced(8, 4) == "WEBP";
}

/// Whether `head` begins as an icon or cursor directory of no entries: a TGA file without an image ID or
/// a colour map begins so too, and says nothing of its format.
bool IsEmptyDirectory(QByteArrayView head)
{
    return head.size() >= 6 && head[0] == 0 && head[1] == 0 && head[4] == 0 && head[5] == 0;
}

/// Whether `head` begins as an XBM file whose first #define comes after a comment, as GIMP writes them:
/// the comment, white space, then the picture's width.
bool IsXbmAfterComment(QByteArrayView head)
{
    if (!head.startsWith("/*"))
        return false;
    const qsizetype end = head.indexOf("*/", 2);
    if (end < 0)
        return false;
    qsizetype at = end + 2;
    while (at < head.size() && std::isspace(static_cast<unsigned char>(head[at])))
        ++at;
    const QByteArrayView define = head.sliced(at);
    if (!define.startsWith("#define"))
        return false;
    const qsizetype lineEnd = define.indexOf('\n');
    return (lineEnd < 0 ? define : define.first(lineEnd)).contains("_width");
}

const char *NetpbmName(QByteArrayView head)
{
    if (head.size() < 3 || head[0] != 'P' || head[1] < '1' || head[1] > '7' ||
        !std::isspace(static_cast<unsigned char>(head[2])))
        return nullptr;
    return kNetpbmNames[head[1] - '1'];
}

const char *OtherFormatName(QByteArrayView head)
{
    if (IsRiffWebp(head))
        return "a WebP picture";
    if (const char *netpbm = NetpbmName(head))
        return netpbm;
    if (IsXbmAfterComment(head))
        return "an XBM picture";
    for (const OtherSignature &other : kOtherSignatures)
        if (head.startsWith(other.start))
            return IsEmptyDirectory(head) ? nullptr : other.name;
    return nullptr;
}

} // namespace

PictureSignature PictureSignatureOf(QByteArrayView head)
{
    if (head.startsWith("BM"))
        return {PictureFormat::Bmp};
    if (head.startsWith("\xFF\xD8"))
        return {PictureFormat::Jpeg};
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return {PictureFormat::Gif};
    if (head.startsWith("\x89PNG\r\n\x1A\n"))
        return {PictureFormat::Png};
    // Classic TIFF's version is 42, BigTIFF's 43, in the byte order its first two bytes give.
    if (head.startsWith(QByteArrayView("II*\0", 4)) || head.startsWith(QByteArrayView("MM\0*", 4)) ||
        head.startsWith(QByteArrayView("II+\0", 4)) || head.startsWith(QByteArrayView("MM\0+", 4)))
        return {PictureFormat::Tiff};
    return {PictureFormat::Other, OtherFormatName(head)};
}

const char *QtReaderFormat(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Bmp:
        return "bmp";
    case PictureFormat::Gif:
        return "gif";
    case PictureFormat::Png:
    case PictureFormat::Tiff:
    case PictureFormat::Jpeg:
    case PictureFormat::Other:
        break;
    }
    return "";
}
