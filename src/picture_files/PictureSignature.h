#pragma once

#include <QByteArrayView>

/// The picture formats the program reads. MPO files and .jps files are JPEG data.
enum class PictureFormat
{
    Bmp,
    Jpeg,
    Gif,
    Png,
    Tiff,
    Other, ///< anything else: refused before any reader sees its bytes
};

/// @brief The format a file's first bytes are the signature of.
struct PictureSignature
{
    PictureFormat format = PictureFormat::Other;
    /// For Other, what the signature names where it names a format the program does not read ("a WebP
    /// picture"); nullptr where the bytes name nothing (TGA, for one, has no signature).
    const char *otherFormat = nullptr;
};

/// How many first bytes of a file PictureSignatureOf reads: enough for an XBM file's first line of comment
/// before its first #define.
constexpr qsizetype kPictureSignatureBytes = 256;

/// The format whose signature `head`, a file's first bytes, begins with. The content alone decides,
/// never a file's name: a .jpg file that holds a WebP picture is a WebP picture.
PictureSignature PictureSignatureOf(QByteArrayView head);

/// The name Qt's reader knows `format` by, for the formats Qt's readers decode (BMP and GIF); empty
/// for the others.
const char *QtReaderFormat(PictureFormat format);
