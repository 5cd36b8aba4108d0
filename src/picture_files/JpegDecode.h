#pragma once

#include "PictureBudget.h"
#include "picture/Picture.h"

#include <QByteArrayView>

#include <functional>
#include <optional>

/// True when `bytes` begin with the start-of-image marker, as every JPEG file does, whatever the name
/// and whatever follows the marker.
bool IsJpeg(QByteArrayView bytes);

/// Each scan of a JPEG picture passes over every block of the picture it covers, however few bytes it
/// holds: a small file of thousands of scans would keep a decoder busy for minutes. A decode stops once
/// its scans, each counted as the picture's area but at least kLeastPixelsAScanCounts, pass over more
/// than this, unless they are no more than kScansEveryPictureMayHave. The bound lets a 24-megapixel
/// picture have 333 scans and one of the 250 megapixels that open without a question 32. A file of
/// 20,000 scans of 4000 x 4000 pixels is refused after 500 of them, in under a second on one core.
constexpr qint64 kMostScannedPixels = 8'000'000'000;
/// Every scan costs the decoder some work of its own (reading its header, setting up its tables) on top
/// of its blocks: counted as this many pixels, a tiny picture's scans are bounded too, to 7629.
constexpr qint64 kLeastPixelsAScanCounts = qint64(1) << 20;
/// Encoders write few scans: libjpeg's progressive files, and those of the programs built on it, have
/// 10 for colour, 6 for grey and 18 for four colours. However large the picture, so many scans are
/// what a valid file needs, and its decode costs what any picture of its size does.
constexpr int kScansEveryPictureMayHave = 24;

/// How many scans a decode of a `width` x `height` picture reads before it stops.
int MostJpegScans(qint64 width, qint64 height);

/// Decodes JPEG bytes with libjpeg-turbo straight into a plain 32-bit picture, row by row into the
/// picture's own memory, with the decoder settings Qt's JPEG reader uses (so the pixels are the same).
/// Four-colour (CMYK and YCCK) pictures come as Qt's reader makes them RGB.
///
/// Gives:
/// - the picture;
/// - a nil picture when the bytes do not decode: data that ends before the last row (the file is cut
///   short, or a marker stands where image data should be; an arithmetic-coded file that lacks only
///   its end marker cannot be told from a cut one), a side beyond kMaxPictureSide, scans that pass
///   over more than kMostScannedPixels, a component of the frame that no scan carries before the end
///   marker (see JpegScanCoverage), a precision, process or colour space libjpeg-turbo does not read,
///   or any other error of the decoder;
/// - std::nullopt when the bytes do not begin as a JPEG file: the caller decodes them another way.
///
/// A picture the memory cannot hold is no picture that does not decode: where its memory, or the
/// decoder's own, cannot be had, std::bad_alloc is thrown.
///
/// A picture whose header declares more than `mostBytes` of memory for its decode (DecodeBytes: the
/// picture, the coefficients that a progressive or multi-scan picture keeps, and the decoder's read
/// buffer where it has one) does not decode: the bytes were probed before, and what they declare now is
/// checked against what was accepted then.
///
/// The picture takes the memory a released picture of its size left behind, or new memory that is not
/// touched before the decoder writes it, so a small file declaring a huge picture costs only the rows it
/// really holds before it is refused. Orientation tags are not applied.
/// @note Safe to call from several threads at once: each call has its own decoder.
std::optional<Picture> DecodeJpeg(QByteArrayView bytes, qint64 mostBytes = kNoMemoryBound);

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
std::optional<Picture> DecodeJpeg(const ArrivingBytes &bytes, qint64 mostBytes = kNoMemoryBound);

/// The buffer DecodeJpeg reads bytes read in pieces into: memory a decode takes besides its picture.
constexpr qsizetype kJpegReadBufferBytes = qsizetype(256) << 10;

/// @brief JPEG bytes that are never all in memory at once: the decoder reads them a piece at a time
///        into a buffer of its own of kJpegReadBufferBytes.
struct BytesReadInPieces
{
    /// Reads up to `most` of the bytes that follow those read so far into `into` and gives how many it
    /// read: fewer than `most` only where the bytes end, 0 when none are left.
    std::function<qsizetype(char *into, qsizetype most)> read;
};

/// DecodeJpeg for bytes read in pieces. Bytes that end before the picture does are data that ends early.
std::optional<Picture> DecodeJpeg(const BytesReadInPieces &bytes, qint64 mostBytes = kNoMemoryBound);
