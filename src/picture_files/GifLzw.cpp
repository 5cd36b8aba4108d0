#include "GifLzw.h"

#include "ChunkedReader.h"

#include <cstring>

namespace {

/// What giflib names a code that is none: the last code before the first after a clear code, and what it
/// makes of the first pixel of a string it has no entry for. As a pixel it is its low byte, 2.
constexpr int kNoCode = 4098;

/// giflib's stack holds one string less than its table: a trace that fills it is taken for a loop.
constexpr int kMostStack = 4095;

} // namespace

// The data starts as after a clear code.
GifLzw::GifLzw(ChunkedReader &reader, int minimumCodeSize)
    : myReader(reader), myMinimumCodeSize(minimumCodeSize), myClearCode(1 << minimumCodeSize),
      myEndCode(myClearCode + 1), myCodeBits(minimumCodeSize + 1), myRunningCode(myEndCode + 1),
      myWidthEnd(1 << myCodeBits), myTableEnd(myEndCode + 1), myLastCode(kNoCode)
{}

bool GifLzw::ReadAhead()
{
    if (myDataEnded)
        return false;
    const int unread = myBytesEnd - myBytesAt;
    std::memmove(myBytes.data(), myBytes.data() + myBytesAt, std::size_t(unread));
    myBytesAt = 0;
    myBytesEnd = unread;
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
    return myBytesEnd > unread;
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
    int codeBits = myCodeBits;
    int runningCode = myRunningCode;
    int widthEnd = myWidthEnd;
    int tableEnd = myTableEnd;
    int lastCode = myLastCode;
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
        myCodeBits = codeBits;
        myRunningCode = runningCode;
        myWidthEnd = widthEnd;
        myTableEnd = tableEnd;
        myLastCode = lastCode;
        myBytesAt = at;
    };
    const auto holds = [&tableEnd, endCode](int code) { return code > endCode && code < tableEnd; };

    while (given < count) {
        while (bitCount < codeBits) {
            if (end - at >= 8) {
                // As many whole bytes as the bit buffer takes at once.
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
        const int code = int(bits & ((1u << codeBits) - 1));
        bits >>= codeBits;
        bitCount -= codeBits;
        // The count stops two past the last entry; the width grows one code late, as the encoder's does.
        if (runningCode < kMostCodes + 1 && ++runningCode > widthEnd && codeBits < kMostCodeBits) {
            widthEnd <<= 1;
            ++codeBits;
        }

        if (code == endCode) {
            save();
            return false;
        }
        if (code == clearCode) {
            codeBits = myMinimumCodeSize + 1;
            widthEnd = 1 << codeBits;
            runningCode = endCode + 1;
            tableEnd = endCode + 1;
            lastCode = kNoCode;
            continue;
        }
        const int entry = runningCode - 2;
        // The first pixel of the code's string: the suffix of the entry the code makes.
        int first = code;
        if (code < clearCode) {
            into[given++] = uchar(code);
        } else {
            int stackSize = 0;
            int prefix = code;
            const bool held = holds(code);
            if (!held) {
                // A code the table does not hold yet stands for the last code's string, then, where it is
                // the entry about to be made, that string's first pixel, else giflib's pixel of no code
                // (filled in once the trace has found the first pixel).
                prefix = lastCode;
                stackSize = 1;
            }
            while (stackSize < kMostStack && prefix > clearCode && prefix < kMostCodes) {
                if (!holds(prefix)) {
                    save();
                    return false;
                }
                stack[stackSize++] = suffixes[prefix];
                prefix = prefixes[prefix];
            }
            if (stackSize >= kMostStack || prefix >= kMostCodes) {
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
        if (lastCode != kNoCode && entry < kMostCodes && entry >= tableEnd) {
            prefixes[entry] = std::uint16_t(lastCode);
            suffixes[entry] = uchar(first);
            tableEnd = entry + 1;
        }
        lastCode = code;
    }
    save();
    return true;
}
