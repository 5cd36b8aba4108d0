#pragma once

#include <QByteArray>
#include <QSize>

#include <limits>
#include <optional>
#include <vector>

class QIODevice;

/// Cameras write a few dozen header segments; a header of more is no picture a camera made, and a device
/// that only says so slowly is not worth walking.
constexpr int kMostJpegHeaderSegments = 4096;
/// libjpeg passes over stray bytes between segments with a warning; a run of them this long, or of fill
/// bytes, is no header (a JpegMarkerWalk's bound among header segments).
constexpr qint64 kMostJpegHeaderStrayBytes = qint64(1) << 16;

/// @brief Walks a JPEG stream's markers in order, as libjpeg-turbo's marker reader does, reading of each
///        segment only what it is asked for and skipping the rest.
class JpegMarkerWalk
{
public:
    /// Walks `device` from its position on. More than `mostBetween` bytes between two markers end the
    /// walk (see NextMarker).
    explicit JpegMarkerWalk(QIODevice &device, qint64 mostBetween = std::numeric_limits<qint64>::max());

    /// Whether the stream begins with its start marker, which libjpeg-turbo wants as its first two bytes;
    /// passes over it.
    bool Start();

    /// The next marker's code; std::nullopt where the bytes end first, or more than `mostBetween` come
    /// before it. Passes over whatever stands between, as the decoder does: stray bytes, a scan's
    /// entropy-coded data, in which FF 00 stands for a data byte, markers that stand alone (restart
    /// markers and TEM), and fill bytes. Each stray byte, FF 00 pair and lone marker counts one towards
    /// the bound; the fill bytes right before a marker are counted apart, to the same bound: a run of FF
    /// longer than it ends the walk too.
    std::optional<uchar> NextMarker();

    /// The length of the contents of the segment whose marker, `marker`, was just read; std::nullopt where
    /// the bytes end first, or where libjpeg-turbo refuses the length: under 2, which counts less than
    /// itself, save in the segments it passes over unread (application segments, comments and DNL),
    /// which it reads as empty.
    std::optional<int> ContentsLength(uchar marker);

    std::optional<uchar> Byte();
    /// Two bytes, the first the high one.
    std::optional<int> Word();
    /// `count` bytes; std::nullopt where the bytes end first.
    std::optional<QByteArray> Bytes(int count);
    /// Passes over `count` bytes; false where the bytes end first.
    bool Skip(qint64 count);

    /// SOF0 to SOF15, less DHT, JPG and DAC, which share the range.
    static bool IsFrameHeader(uchar marker);
    /// SOF2, SOF6, SOF10 and SOF14.
    static bool IsProgressive(uchar marker);

private:
    QIODevice &myDevice;
    /// Where a random-access device's bytes end, asked once: a look ahead past them would ask the
    /// system for more at every marker near the end, and a file's size is a call of its own.
    qint64 myEnd;
    qint64 myMostBetween;
};

/// The size a JPEG picture declares in its frame header, read from `device` at its current position
/// through the header segments alone, skipping their contents; std::nullopt when no frame header comes
/// before the first scan, the bytes end first, or the picture declares a side of 0.
/// @note Reads at most the header segments and never a picture's data, whatever the file's size.
std::optional<QSize> JpegDeclaredSize(QIODevice &device);

/// @brief What a JPEG picture's header declares that decides the memory its decode takes.
struct JpegFrame
{
    QSize size;
    /// @brief A component's sampling factors, as its frame header gives them.
    struct Sampling
    {
        int horizontal = 1;
        int vertical = 1;
    };
    std::vector<Sampling> components;
    /// The decoder keeps the coefficients of every block of the picture until its last scan: the
    /// picture is progressive, or its first scan lacks a component.
    bool wholeCoefficients = false;
};

/// JpegDeclaredSize's walk, on past the frame header to the first scan's header, which tells whether
/// the decoder keeps the whole picture's coefficients. A header that ends, or breaks off, before its
/// first scan is counted as keeping them. std::nullopt where JpegDeclaredSize gives no size.
/// @note Reads at most the header segments, bounded as JpegDeclaredSize's walk, and never a picture's data.
std::optional<JpegFrame> JpegDeclaredFrame(QIODevice &device);

/// The memory the decoder keeps for the coefficients of `frame`: per component, its blocks rounded up
/// to whole MCUs, 128 bytes a block; none for a picture it decodes a row of blocks at a time.
qint64 JpegCoefficientBytes(const JpegFrame &frame);
