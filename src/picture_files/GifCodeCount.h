#pragma once

#include <QtGlobal>

#include <array>

/// Whether `size` is a minimum code size that a GIF picture's data may start with: 2 to 8 bits. Qt's
/// reader takes others too and shows what they decode to, which no encoder meant: size 0 makes every
/// pixel the first colour.
bool IsGifMinimumCodeSize(int size);

/// @brief Counts the pixels a GIF picture's LZW codes give, read a data sub-block at a time, without
///        making them, up to the code that gives the picture's last pixel: a code's string is known by
///        its length alone, so the count keeps one length per table entry and no pixel.
/// @note Follows the codes as Qt's reader does: the table stops growing when it is full and the codes
///       go on at 12 bits until a clear code, and a code beyond the table gives one more pixel than the
///       one before it. The end code ends the count; data that ends without one gives what its codes
///       gave.
class GifCodeCount
{
public:
    /// For data whose minimum code size is `minimumCodeSize` (see IsGifMinimumCodeSize), of a picture
    /// of `pixels` pixels.
    GifCodeCount(int minimumCodeSize, qint64 pixels);

    /// Takes the codes in the next `size` bytes of data, up to the one that gives the last pixel.
    void Read(const uchar *bytes, int size);

    /// The pixels the codes taken so far give.
    qint64 Pixels() const { return myPixels; }

    /// Whether the codes taken give every pixel of the picture: the codes after them are not taken.
    bool Reached() const { return myPixels >= myPicturePixels; }

    /// Whether the end code has been read before the last pixel: nothing after it gives a pixel.
    bool Ended() const { return myEnded; }

    /// The bits of the codes taken, from the data's first: where the next code begins.
    qint64 BitsTaken() const { return myBitsTaken; }

    /// The size in bits of the next code.
    int CodeSize() const { return myCodeSize; }

private:
    static constexpr int kMostCodes = 4096;
    static constexpr int kWidestCode = 12;

    void Take(int code);
    void Clear();

    std::array<quint16, kMostCodes> myLengths{};
    int myMinimumCodeSize;
    int myClearCode;
    qint64 myPicturePixels;
    int myCodeSize = 0;
    int myNextCode = 0;
    int myPrevious = -1; ///< the code before, none after a clear code
    quint32 myBits = 0;
    int myBitCount = 0;
    qint64 myBitsTaken = 0;
    qint64 myPixels = 0;
    bool myEnded = false;
};
