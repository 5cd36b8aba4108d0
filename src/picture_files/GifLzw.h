#pragma once

#include <QtGlobal>

#include <array>
#include <cstdint>

class ChunkedReader;

/// @brief Decodes the LZW data of a GIF picture, sub-block by sub-block, into colour indices.
///
/// It gives exactly the pixels giflib gives, which the program read GIF files with before, on every
/// stream, damaged ones included: the same codes decode or fail, an undefined code stands for what
/// giflib makes of it, and an index is any code below the clear code, whatever the colour table holds.
/// Where giflib empties its whole table of 4,096 entries at every clear code, this decoder only moves
/// the table's end back, so a clear code costs what any code does: data of nothing but clear codes takes
/// the time of its bytes, not seconds a megabyte.
///
/// The sub-blocks are read ahead, each whole, up to 16 KB of them at a time: past the sub-block that holds
/// the last code of the pixels asked for, up to 16 KB of sub-blocks are read, and none after those. Where
/// the data ends or breaks off (a block cut short, a block of size 0), only a code that needs bytes past
/// it fails, so data cut after the sub-block that holds the last code of the pixels asked for decodes them
/// all.
class GifLzw
{
public:
    /// Decodes the data that `reader` reads from past the minimum code size `minimumCodeSize` (2 to 8).
    GifLzw(ChunkedReader &reader, int minimumCodeSize);

    /// Gives the next `count` pixels to `into`, going on from where the last call stopped: false where the
    /// data ends or breaks off first (an end code, a zero-size sub-block, a code no string can be made
    /// of), where the decode ends: it is not asked for more.
    bool Pixels(uchar *into, int count);

private:
    static constexpr int kMostCodes = 4096;
    static constexpr int kMostCodeBits = 12;

    static constexpr int kReadAheadBytes = 16 * 1024;

    /// Joins the next whole sub-blocks, up to kReadAheadBytes, in place of those read: false where no byte
    /// came.
    bool ReadAhead();

    ChunkedReader &myReader;
    const int myMinimumCodeSize;
    const int myClearCode;
    const int myEndCode;

    /// The data's bytes, its sub-blocks joined.
    std::array<uchar, kReadAheadBytes> myBytes{};
    int myBytesAt = 0;
    int myBytesEnd = 0;
    bool myDataEnded = false;
    /// Bits read and not yet taken by a code, the first lowest; those above the count are the next
    /// bytes' own, which the next read gives again.
    std::uint64_t myBits = 0;
    int myBitCount = 0;

    /// @brief Where the codes stand: what a clear code sets back.
    struct Codes
    {
        int bits = 0; ///< the width of the next code
        /// Counts the codes read since the last clear code, from the end code on, as giflib does: it sets
        /// the code width, and the entry a code makes is two below it.
        int running = 0;
        int widthEnd = 0; ///< the running count past which the codes grow a bit wider
        int tableEnd = 0; ///< the entries below it, and above the end code, hold strings
        int last = 0;     ///< the code read last, none (past any table) before the first after a clear code
    };
    /// The codes as a clear code leaves them, and as the data starts.
    Codes Cleared() const;

    Codes myCodes;

    std::array<std::uint16_t, kMostCodes> myPrefix{};
    std::array<uchar, kMostCodes> mySuffix{};
    /// The pixels of the last code's string not yet given, last first.
    std::array<uchar, kMostCodes> myStack{};
    int myStackSize = 0;
};
