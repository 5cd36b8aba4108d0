#pragma once

#include "Picture.h"

#include <QByteArrayView>

#include <functional>
#include <optional>

/// True when `bytes` begin as every JPEG file does (start of image, then a marker), whatever the name.
bool IsJpeg(QByteArrayView bytes);

/// Decodes JPEG bytes with libjpeg-turbo straight into a plain 32-bit picture, row by row into the
/// picture's own memory, with the decoder settings Qt's JPEG reader uses (so the pixels are the same).
///
/// Gives:
/// - the picture;
/// - a nil picture when the bytes do not decode: data that ends before the last row (the file is cut
///   short, or a marker stands where image data should be; an arithmetic-coded file that lacks only
///   its end marker cannot be told from a cut one), a side beyond kMaxPictureSide, or any error of
///   the decoder;
/// - std::nullopt when the bytes are not JPEG, or a JPEG of a kind this path does not read (four-colour
///   CMYK/YCCK, a precision or process libjpeg-turbo was not built for): the caller decodes it another
///   way.
///
/// The picture takes the memory a released picture of its size left behind, or new memory that is not
/// touched before the decoder writes it, so a small file declaring a huge picture costs only the rows it
/// really holds before it is refused. Orientation tags are not applied.
/// @note Safe to call from several threads at once: each call has its own decoder.
std::optional<Picture> DecodeJpeg(QByteArrayView bytes);

/// @brief JPEG bytes that are still arriving: the decoder reads them at `data`, but only as far as
///        `arrived` says they are in.
struct ArrivingBytes
{
    const char *data = nullptr;
    /// Waits until more than `had` bytes are in, or no more will come, and gives how many are in.
    std::function<qsizetype(qsizetype had)> arrived;
};

/// DecodeJpeg for bytes that are still arriving: each row decodes as soon as its bytes are in. Bytes
/// that stop arriving before the picture ends are data that ends early.
std::optional<Picture> DecodeJpeg(const ArrivingBytes &bytes);
