#include "GifCodeCount.h"

bool IsGifMinimumCodeSize(int size)
{
    return size >= 2 && size <= 8;
}

GifCodeCount::GifCodeCount(int minimumCodeSize, qint64 pixels)
    : myMinimumCodeSize(minimumCodeSize), myClearCode(1 << minimumCodeSize), myPicturePixels(pixels)
{
    for (int code = 0; code < myClearCode; ++code)
        myLengths[std::size_t(code)] = 1;
    Clear();
}

void GifCodeCount::Clear()
{
    myCodeSize = myMinimumCodeSize + 1;
    myNextCode = myClearCode + 2;
    myPrevious = -1;
}

void GifCodeCount::Read(const uchar *bytes, int size)
{
    for (int i = 0; i < size && !myEnded && !Reached(); ++i) {
        myBits |= quint32(bytes[i]) << myBitCount;
        myBitCount += 8;
        while (myBitCount >= myCodeSize && !myEnded && !Reached()) {
            const int code = int(myBits & ((1u << myCodeSize) - 1));
            myBits >>= myCodeSize;
            myBitCount -= myCodeSize;
            myBitsTaken += myCodeSize;
            Take(code);
        }
    }
}

void GifCodeCount::Take(int code)
{
    if (code == myClearCode) {
        Clear();
        return;
    }
    if (code == myClearCode + 1) {
        myEnded = true;
        return;
    }
    if (myPrevious < 0) {
        // The first code after a clear gives one pixel and adds nothing to the table; only a colour
        // can be first, and one that is not is taken for a colour, so that a string's length never
        // comes from an entry left over from before the clear.
        ++myPixels;
        myPrevious = code < myClearCode ? code : 0;
        return;
    }
    const int previousLength = myLengths[std::size_t(myPrevious)];
    // A code not yet in the table stands for the string before it and that string's first pixel.
    myPixels += code < myNextCode ? myLengths[std::size_t(code)] : previousLength + 1;
    if (myNextCode < kMostCodes) {
        myLengths[std::size_t(myNextCode)] = quint16(previousLength + 1);
        ++myNextCode;
        if (myNextCode == 1 << myCodeSize && myCodeSize < kWidestCode)
            ++myCodeSize;
    }
    myPrevious = code < myNextCode ? code : myNextCode - 1;
}
