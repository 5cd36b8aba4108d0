#pragma once

#include "PictureFileIO.h"
#include "TiffClient.h"

#include <QImage>
#include <QSize>

#include <optional>

class QIODevice;

/// @brief What a TIFF file's first page declares: its size, the format the decode gives it in before
///        the copy as the working kind, and the decoder's own buffers (a strip or tile decoded and its
///        compressed bytes, the coefficients of a JPEG strip held whole).
struct TiffDeclaration
{
    QSize size;
    QImage::Format format = QImage::Format_RGB32;
    qint64 decoderBytes = 0;
    /// Where set, what the file is: a TIFF of a layout this reader refuses by name (see
    /// UnreadLayoutMessage). Nothing else is then set.
    const char *unreadLayout = nullptr;
};

/// What the TIFF file on `device` (a QFile or QBuffer, at the file's start) declares for its first
/// page, read through libtiff from its header and its strips' headers alone; std::nullopt for a file
/// that does not decode by its header: a layout this reader does not read, tags that disagree, a strip
/// or tile that lies outside the file, or anything libtiff says is missing, or more read while it opens
/// than `openingBytes` (the program's bound; tests set others). The device is left anywhere.
std::optional<TiffDeclaration> DeclaredTiff(QIODevice &device, qint64 openingBytes = kMostBytesOpening);

/// Decodes the first page of the TIFF file on `device` (as DeclaredTiff) in the format DeclaredTiff
/// gives: grey, palette and 16-bit or floating-point samples as Qt's own formats, others as 32 bits a
/// pixel, the orientation tag not applied. No picture when it does not decode, when libtiff says any
/// data the picture needs is missing, or when the header it reads itself declares more than `mostBytes`
/// for the decode (see DecodeBytes), or a JPEG strip whose header the declaration did not read holds
/// more coefficients than those it did: the file changed since its probe. UnreadLayout, with its name,
/// for a layout DeclaredTiff names. `openingBytes` as for DeclaredTiff.
DecodedPicture DecodeTiff(QIODevice &device, qint64 mostBytes, qint64 openingBytes = kMostBytesOpening);
