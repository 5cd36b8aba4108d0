#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>

class QIODevice;

/// The PNG signature, before the first chunk.
constexpr qint64 kPngSignatureBytes = 8;
/// A chunk's length and type before its data, and its checksum after.
constexpr qint64 kPngChunkHeadBytes = 8;
constexpr qint64 kPngChunkFrameBytes = kPngChunkHeadBytes + 4;

/// @brief The bytes of a PNG file as its decoder reads them, from where the file stands on: through a
///        buffer of its own, a piece at a time, with every chunk's head looked at before any byte of
///        its data is handed over.
///
/// A chunk that cannot be true, whose length passes the end of the file or the PNG format's bound of
/// 2^31 - 1, ends the stream before the decoder sees its head, so that the decoder never takes memory
/// for it: before the pixel data or among it, or where it is pixel data itself, as a failed read; after
/// the pixel data, as the end chunk, so that a picture whose every pixel came before it opens. A file
/// that ends at or inside a chunk's head after the pixel data ends so too. A file whose first chunk is
/// not the header is refused at its head, as the size probe refuses it. The stream checks the checksum
/// of each critical chunk as it hands it over, and fails the read of a wrong one before the decoder has
/// it: the decoder need not check those, and what the stream passes over unread is checked alike. Once
/// the decoder has every pixel (see PassRestOfPixelData), the stream passes over every pixel data chunk
/// after the picture's, right after it or after other chunks, at any size, and hands over the rest.
/// @note The decoder reads a chunk's head and checksum apart, a few bytes at a time: each costs a copy
///       out of the buffer, and the file is read once, a piece at a time, whatever its number of chunks.
class PngChunkStream
{
public:
    static constexpr qint64 kPieceBytes = qint64(64) << 10;

    /// The PNG file that starts at `file`'s position, which must outlive the stream.
    /// @throws std::bad_alloc where its buffer cannot be had.
    explicit PngChunkStream(QIODevice &file);

    /// Copies the next `count` bytes to `into`: false where the file ends first, cannot be read, or holds
    /// a chunk before them that cannot be true.
    bool Read(unsigned char *into, std::size_t count);

    /// The last four bytes handed over, as a big-endian number: once the decoder has read a chunk to
    /// its end, the chunk's checksum as the file gives it.
    quint32 LastWord() const { return myLastWord; }

    /// Passes over what is left of the pixel data chunk the stream stands in, unread by the decoder: for
    /// a decoder that has every pixel. Checks its checksum, as it checks those it hands over, and from
    /// then on passes over each pixel data chunk it meets, checked alike, before the decoder sees its
    /// head. False where the checksum is wrong, the file ends inside the chunk or cannot be read, or the
    /// stream stands outside pixel data.
    bool PassRestOfPixelData();

private:
    /// Keeps the last of the `count` bytes at `bytes`, just handed over, for LastWord.
    void Remember(const unsigned char *bytes, std::size_t count);

    /// Where the next byte lies, from the start of the file.
    qint64 Pos() const { return myPieceAt + myAt; }
    /// At least `count` bytes from Pos() in the buffer, unless the file ends first.
    bool Hold(qsizetype count);
    /// Looks at the chunk whose head lies at Pos(): false where the stream ends at it in failure.
    bool PassChunkHead();
    /// Goes to `at` in the file, emptying the buffer unless it holds that byte.
    bool SeekTo(qint64 at);
    /// Starts the checksum of the chunk just passed, which the stream checks where it is `critical`.
    void StartChecksum(bool critical);
    /// Adds those of the `count` bytes from Pos() that the chunk's checksum covers to it.
    void Checksum(qsizetype count);
    /// Whether the checksum the file gives at Pos() is the chunk's, as far as it has been taken.
    bool ChecksumHolds();
    /// Passes over the rest of the chunk the stream stands in, checking its checksum where it is
    /// critical: false where it is wrong, or the file ends first or cannot be read.
    bool PassRestOfChunk();

    QIODevice &myFile;
    qint64 myOrigin;
    qint64 mySize; ///< the file's bytes from its start on
    QByteArray myPiece;
    qint64 myPieceAt = 0; ///< where the buffer's first byte lies
    qsizetype myAt = 0;   ///< the next byte's place in the buffer
    qsizetype myHeld = 0; ///< how many bytes the buffer holds
    qint64 myNextChunk = kPngSignatureBytes;
    qint64 myChunk = -1;        ///< where the head of the chunk the stream stands in lies; -1 before the first
    bool myInPixelData = false; ///< whether that chunk is pixel data
    bool myChecking = false;    ///< whether the stream has yet to check that chunk's checksum
    quint32 myChecksum = 0;     ///< of that chunk's bytes handed over so far
    bool myPixelDataSeen = false;
    bool myPixelDataPassed = false; ///< the decoder has every pixel: pixel data from here on is passed over
    /// Set where the stream ends as the end chunk, which it hands over instead of the file's bytes.
    const char *myEnd = nullptr;
    qsizetype myEndLeft = 0;
    quint32 myLastWord = 0;
};

/// @brief What the walk over a PNG file's chunk heads found before its pixel data.
struct PngChunksBeforePixels
{
    /// A chunk before the pixel data cannot be true (see PngChunkStream), or is one the decoder refuses
    /// by its type alone: a critical chunk other than the palette.
    bool refused = false;
    bool mayHaveKey = false; ///< a tRNS chunk, or the walk stopped at its bound before the pixel data
};

/// Walks the chunk heads of the PNG file at `device`'s position, to its first IDAT chunk, passing over
/// each chunk's data unread. Reads at most `mostBytes` of the file, a
/// piece at a time. Leaves the device where it was.
PngChunksBeforePixels WalkPngChunksBeforePixels(QIODevice &device, qint64 mostBytes);
