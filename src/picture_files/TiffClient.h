#pragma once

#include <QByteArray>
#include <QIODevice>

#include <tiffio.h>

#include <memory>
#include <utility>
#include <vector>

/// The bytes read from the device at a time, and kept for the reads that fall within them: a strip or
/// tile, or its header, is read in one go with its neighbours, rather than in a call to the system each.
constexpr qint64 kReadWindowBytes = 256 << 10;

/// The most libtiff may allocate at once. libtiff reads every tag's value whole as it opens a file, so
/// that without a bound a picture of a few pixels with a tag of hundreds of megabytes (a Photoshop
/// document's layers) takes as much before any question; bounded, libtiff passes over such a tag and
/// says so. The strips' and tiles' offsets and byte counts fit within it up to two million strips or
/// tiles a picture, and the decode hands libtiff each strip's compressed bytes in a buffer of its own.
constexpr qint64 kMostLibtiffAllocation = qint64(16) << 20;

/// The most libtiff reads of a file as it opens it, its directory and the tags the pixels do not need:
/// a reader that passes over every tag larger than kMostLibtiffAllocation still reads the first 11 MB of
/// each, and a directory may hold thousands. Only bytes the file holds count. A read beyond it gives
/// nothing, as the file's end does, and every read after it too: libtiff passes over the tag it was for,
/// or refuses the file where the pixels need it. The values the pixels need are read within their own
/// bounds, kMostLibtiffAllocation and the count of strips, whatever other tags spent of this.
constexpr qint64 kMostBytesOpening = qint64(64) << 20;

/// @brief Where a value of the first directory lies in the file, as libtiff reads it as it opens the file.
struct TiffValue
{
    qint64 at = 0;
    qint64 length = 0;
    /// Where libtiff's reads of it have come to: a read of the same bytes again is another value's, or
    /// the same value read twice.
    qint64 readTo = 0;
    /// The pixels need it (strips' offsets and counts, a colour map, samples' sizes, a JPEG stream's
    /// header and tables): reads of its bytes spend nothing of the opening bound, unless bytes of a value
    /// the pixels need were read there before.
    bool pixels = false;
    int readWidth = 1; ///< bytes a value as the file holds it
    /// bytes a value as libtiff keeps it: IFD offsets and strips' offsets and counts as 8; 0 where the
    /// whole takes more than libtiff may allocate at once, and libtiff passes over it.
    int keptWidth = 1;
};

/// @brief One read of a TIFF file: the device it reads, where in the file libtiff reads next, the bytes
///        read ahead from the device, whether its pixels are decoding, and whether libtiff has said
///        anything that refuses the file.
/// @note libtiff's handlers are told per read, never for the whole program, so that reads on several
///       threads at once each hear only of their own file.
struct TiffRead
{
    explicit TiffRead(QIODevice &file) : device(file) {}

    QIODevice &device;
    qint64 start = 0; ///< where the file begins on the device
    qint64 size = 0;  ///< the file's bytes from there
    qint64 position = 0;
    QByteArray window;
    qint64 windowAt = 0;   ///< where in the file the window's bytes begin
    bool decoding = false; ///< from the first strip or tile decoded: then only what changes no pixel passes
    /// What libtiff may still read before the pixels decode: a file may declare any number of tags of
    /// any size, and libtiff tries each.
    qint64 openingBytesLeft = kMostBytesOpening;
    /// What libtiff read before the pixels decode.
    qint64 openingBytesRead = 0;
    /// What libtiff keeps of what it read before the pixels decode, every tag's value while the file is
    /// open, in the width it keeps each: more than it read where it widens the values.
    qint64 openingBytesKept = 0;
    /// The most bytes libtiff read or kept of any one value: it holds a value's bytes as read and as
    /// kept at once for a while.
    qint64 largestValueBytes = 0;
    /// The first directory's values that lie outside their entries, in the order libtiff reads them as
    /// it opens the file, and the one read last; an old-style JPEG stream's header and tables after them.
    std::vector<TiffValue> values;
    std::size_t lastValue = 0;
    /// The bytes libtiff read free of the opening bound, as ranges from one offset to another, in order
    /// and apart: each byte is free once, whichever of the values the pixels need reads it, so that tags
    /// aimed at the same bytes read no more free than the file holds.
    std::vector<std::pair<qint64, qint64>> readFree;
    /// Set by a message of libtiff's that refuses the file, a read past openingBytesLeft that libtiff
    /// does not then say it passed over, or the device failing; from then on every read gives libtiff
    /// nothing, as at the file's end, and nothing more may be asked of libtiff once the call under way
    /// returns.
    bool refused = false;
    /// A read went past openingBytesLeft and libtiff has not yet said which tag it passes over for it:
    /// only a tag the pixels do not depend on explains it. Old-style JPEG reads its stream as the layout
    /// is read and says nothing of a read that gave nothing.
    bool boundReadUnexplained = false;

    /// A read could not allocate its window: thrown as std::bad_alloc once libtiff has returned.
    bool allocationFailed = false;

    /// Whether the file is refused, checked whenever a call of libtiff's that may read has returned.
    bool Refused() const { return refused || boundReadUnexplained; }

    /// Reads up to `count` bytes at `at` in the file into `out`; the number read, -1 on a failure.
    qint64 ReadAt(qint64 at, char *out, qint64 count);

    /// Up to `count` bytes at `at` in the file.
    QByteArray BytesAt(qint64 at, qint64 count);

    /// The value libtiff reads the bytes at `at` of: the first in reading order from the one read last
    /// whose reads have not yet come past `at`, and that holds it. Null for bytes of no value.
    TiffValue *ValueRead(qint64 at);

    /// The bytes from `at` to `end` that no read has taken free of the opening bound.
    qint64 NotReadFree(qint64 at, qint64 end) const;

    /// Notes the bytes from `at` to `end` as read free of the opening bound.
    void MarkReadFree(qint64 at, qint64 end);
};

/// Closes the file with its handle, on every way out of a read.
struct TiffCloser
{
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

/// Opens the file on `read`'s device for reading, never mapped, with `read`'s own handlers: any message
/// of libtiff's, error or warning, sets `read.refused`, but one that changes no pixel (tags out of order,
/// a tag libtiff does not know) and, until `read.decoding`, one about a tag the pixels do not depend on
/// (a description, the resolution, the orientation, embedded metadata, a private tag libtiff does not
/// know). No single allocation of libtiff's may pass kMostLibtiffAllocation. Null where the file does
/// not open, or is refused while it opens.
TiffHandle OpenTiff(TiffRead &read);
