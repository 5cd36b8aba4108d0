#pragma once

#include <QByteArrayView>
#include <QIODevice>

#include <optional>

/// @brief Where the left and the right view of an MPO file lie in the file's bytes.
/// @note Found by FindMpoFrames, which reads bytes only: it decodes nothing and never reads outside
///       the bytes it is given, whatever they hold.
struct MpoFrames
{
    enum class Found
    {
        Index,            ///< the first two entries of the first picture's multi-picture index
        Pattern,          ///< split where pictures begin with FF D8 FF E1
        LackingHeader,    ///< no picture begins with FF D8 FF E1
        NotEnoughHeaders, ///< only one picture begins with FF D8 FF E1
    };

    Found found = Found::LackingHeader;
    qsizetype leftOffset = 0;
    qsizetype leftSize = 0;
    qsizetype rightOffset = 0;
    qsizetype rightSize = 0;

    bool HasBothViews() const { return found == Found::Index || found == Found::Pattern; }
};

/// @brief The bytes of an MPO file, which FindMpoFrames reads a window at a time, wherever it needs
///        them: a file it searches need not be held in memory whole.
class MpoBytes
{
public:
    /// The most bytes At is asked for at once.
    static constexpr qint64 kMostBytesAt = qint64(256) << 10;

    virtual ~MpoBytes() = default;
    /// How many bytes there are.
    virtual qint64 Size() const = 0;
    /// The `size` bytes at `offset` (`size` at most kMostBytesAt), fewer where the bytes end or cannot
    /// be read; valid until the next call.
    virtual QByteArrayView At(qint64 offset, qint64 size) = 0;
};

/// @brief The `size` bytes at `offset` of an MpoBytes as a device of their own, read through the bytes'
///        window: a walk over a picture's markers or a view's header reads them as it reads a file.
class MpoBytesDevice final : public QIODevice
{
public:
    MpoBytesDevice(MpoBytes &bytes, qint64 offset, qint64 size);

    qint64 size() const override { return mySize; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    MpoBytes &myBytes;
    qint64 myOffset;
    qint64 mySize;
};

/// Finds the first two pictures of an MPO file.
///
/// When the first picture carries a multi-picture index (APP2 "MPF") whose first two entries lie
/// inside the file, begin with a start-of-image marker and do not overlap, they give the views: this
/// reads cameras whose first picture is JFIF, and never mistakes a preview inside the first picture
/// for the right view. Otherwise the bytes are split at every FF D8 FF E1 (start of image followed by
/// an Exif segment): the left view runs from the first occurrence to the second, the right view from
/// the second to the third or to the end; anything before the first occurrence is ignored.
MpoFrames FindMpoFrames(QByteArrayView bytes);
MpoFrames FindMpoFrames(MpoBytes &bytes);

/// The split of FindMpoFrames alone, whatever index the file carries: where an index names views that
/// do not decode (an entry of two bytes, say), the pictures themselves may still be whole.
MpoFrames FindMpoFramesByPattern(MpoBytes &bytes);

/// The views the first picture's multi-picture index names, read as FindMpoFrames reads the index: from
/// the first picture's header segments, walked from its start up to its image data however far into
/// the file they run. Here only `head`, a file's first bytes, is there to walk: an index in a segment
/// that `head` cuts off, or that lies past it, is not found. The entries are checked against
/// `fileSize`, the size of the whole file; std::nullopt where no usable index is found. Unlike
/// FindMpoFrames, it cannot see whether the right view begins as a picture. For tests and fuzzing: that
/// the index is read from the bytes before it alone.
std::optional<MpoFrames> FindMpoFramesByIndex(QByteArrayView head, qint64 fileSize);
