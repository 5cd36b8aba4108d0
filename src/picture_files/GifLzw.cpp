#include "GifLzw.h"

#include "ChunkedReader.h"

#include <cstring>

namespace {

/// What giflib names a code that is none: the last code before the first after a clear code, and what it
/// makes of the first pixel of a string it has no entry for. As a pixel it is its low byte, 2.
constexpr int kNoCode = 4098;

/// giflib's stack holds one string less than its table: a trace that fills it is taken for a loop. A trace
/// that is none pushes at most 4,090 pixels before the last, at the smallest code size, where the
/// entries 6 to 4,095 hold strings of up to 4,091 pixels.
constexpr int kMostStack = 4095;

} // namespace

GifLzw::GifLzw(ChunkedReader &reader, int minimumCodeSize)
    : myReader(reader), myMinimumCodeSize(minimumCodeSize), myClearCode(1 << minimumCodeSize),
      myEndCode(myClearCode + 1), myCodes(Cleared())
{}

GifLzw::Codes GifLzw::Cleared() const
{
    Codes codes;
    codes.bits = myMinimumCodeSize + 1;
    codes.running = myEndCode + 1;
    codes.widthEnd = 1 << codes.bits;
    codes.tableEnd = myEndCode + 1;
    codes.last = kNoCode;
    return codes;
}

// Called only once every byte read ahead is taken.
bool GifLzw::ReadAhead()
{
    if (myDataEnded)
        return false;
    myBytesAt = 0;
    myBytesEnd = 0;
    // Whole sub-blocks only: a block the data ends inside gives none of its bytes, as giflib reads each
    // block at once. Where the data ends is found ahead, but only a code that needs bytes past it fails.
    while (myBytesEnd + 255 <= kReadAheadBytes) {
        uchar size = 0;
        if (!myReader.Byte(size) || size == 0 || !myReader.Bytes(myBytes.data() + myBytesEnd, size)) {
            myDataEnded = true;
            break;
        }
        myBytesEnd += size;
    }
    return myBytesEnd > 0;
}

bool GifLzw::Pixels(uchar *into, int count)
{
    int given = 0;
    while (myStackSize > 0 && given < count)
        into[given++] = myStack[std::size_t(--myStackSize)];
    if (given == count)
        return true;

    // The state in locals: the pixels written through `into` could be any of the members to the compiler.
    std::uint64_t bits = myBits;
    int bitCount = myBitCount;
    Codes codes = myCodes;
    const int clearCode = myClearCode;
    const int endCode = myEndCode;
    const uchar *bytes = myBytes.data();
    int at = myBytesAt;
    int end = myBytesEnd;
    std::uint16_t *const prefixes = myPrefix.data();
    uchar *const suffixes = mySuffix.data();
    uchar *const stack = myStack.data();
    const auto save = [&] {
        myBits = bits;
        myBitCount = bitCount;
        myCodes = codes;
        myBytesAt = at;
    };

    while (given < count) {
        while (bitCount < codes.bits) {
            if (end - at >= 8) {
                // As many whole bytes as the bit buffer takes at once. The eight bytes lie within those
                // read ahead, from `at` to `end`, which never passes the end of myBytes; those of them not
                // taken are the next bytes' own, before `end` too.
                std::uint64_t eight = 0;
                std::memcpy(&eight, bytes + at, sizeof eight);
                bits |= eight << bitCount;
                const int taken = (63 - bitCount) >> 3;
                at += taken;
                bitCount += taken * 8;
            } else if (at < end) {
                bits |= std::uint64_t(bytes[at++]) << bitCount;
                bitCount += 8;
            } else {
                save();
                if (!ReadAhead())
                    return false;
                at = myBytesAt;
                end = myBytesEnd;
            }
        }
        const int code = int(bits & ((1u << codes.bits) - 1));
        bits >>= codes.bits;
        bitCount -= codes.bits;
        // The count stops two past the last entry; the width grows one code late, as the encoder's does.
        if (codes.running < kMostCodes + 1 && ++codes.running > codes.widthEnd && codes.bits < kMostCodeBits) {
            codes.widthEnd <<= 1;
            ++codes.bits;
        }

        if (code == endCode) {
            save();
            return false;
        }
        if (code == clearCode) {
            codes = Cleared();
            continue;
        }
        // At most 4,095, the last entry: the count stops two past it.
        const int entry = codes.running - 2;
        // The first pixel of the code's string: the suffix of the entry the code makes.
        int first = code;
        if (code < clearCode) {
            into[given++] = uchar(code);
        } else {
            int stackSize = 0;
            int prefix = code;
            // Past the end code here, as is every prefix an entry holds (a code read, never a clear or end
            // code): the table holds any of them below its end.
            const bool held = code < codes.tableEnd;
            if (!held) {
                // A code the table does not hold yet stands for the last code's string, then, where it is
                // the entry about to be made, that string's first pixel, else giflib's pixel of no code
                // (filled in once the trace has found the first pixel). The last code is none only for the
                // first code after a clear code, and fails the trace as any code past the table does.
                prefix = codes.last;
                stackSize = 1;
            }
            while (stackSize < kMostStack && prefix > clearCode) {
                if (prefix >= codes.tableEnd) {
                    save();
                    return false;
                }
                stack[stackSize++] = suffixes[prefix];
                prefix = prefixes[prefix];
            }
            if (stackSize >= kMostStack) {
                save();
                return false;
            }
            stack[stackSize++] = uchar(prefix);
            first = held || code == entry ? prefix : kNoCode;
            if (!held)
                stack[0] = uchar(first);
            while (stackSize > 0 && given < count)
                into[given++] = stack[--stackSize];
            myStackSize = stackSize;
        }
        // Not after a clear code, whose first code makes no entry, nor once the table is full: the entry
        // is then the one below the table's end.
        if (entry >= codes.tableEnd) {
            prefixes[entry] = std::uint16_t(codes.last);
            suffixes[entry] = uchar(first);
            codes.tableEnd = entry + 1;
        }
        codes.last = code;
    }
    save();
    return true;
}
