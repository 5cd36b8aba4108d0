#pragma once

#include "TiffLayout.h"

#include "picture/Picture.h"

#include <tiffio.h>

#include <array>
#include <cstdint>
#include <vector>

/// @brief Puts the decoded rows of strips and tiles into the picture.
/// @note Where a layout becomes 8-bit channels, its samples become them as libtiff's RGBA reading makes
///       them (grey levels spread over 0..255, CMYK and YCbCr turned into RGB): the pixels Qt's reader
///       gave. Planes come in order, so a pixel's colours are all in when its last colour's plane is, and
///       all its samples when its alpha's is. Colours multiplied by alpha are held to at most it.
class PixelPutter
{
public:
    /// For `picture`, of the layout's size and format, which must outlive this, as must `layout`.
    PixelPutter(TIFF *tiff, const TiffLayout &layout, Picture &picture);

    /// Whether the putter can put the layout's pixels: false for YCbCr whose coefficients do not read.
    bool Ready() const { return myLayout.colours != TiffColours::YCbCr || myYCbCr; }

    /// Puts `count` pixels of row `y` from column `x`, from `samples`, a decoded row of plane `plane`.
    void PutRow(const uchar *samples, int plane, int x, int y, int count);

    /// Puts a row of YCbCr sample blocks: `count` pixels of `rows` rows from row `y`, from column `x`.
    void PutYCbCrBlocks(const uchar *blocks, int x, int y, int count, int rows);

private:
    void PutCopied(const uchar *samples, int x, int y, int count);
    void PutWide(const uchar *samples, int plane, int x, int y, int count);
    /// Sample `sample`'s value, of the layout's bits, as 8 bits of its channel.
    uint8_t EightBits(uint32_t value, int sample) const;
    void PutArgb8(const uchar *samples, int plane, int x, int y, int count);
    /// Holds each colour of `count` pixels of row `y` from column `x`, multiplied by alpha, to at most
    /// their alpha.
    void HoldColoursToAlpha(int x, int y, int count);
    /// The pixel whose colour samples `stored` holds where red, green, blue and alpha go, in RGB, opaque.
    QRgb Coloured(QRgb stored) const;
    void SetUpYCbCr(TIFF *tiff);

    const TiffLayout &myLayout;
    Picture &myPicture;
    bool myPremultiplied = false;
    std::array<uint8_t, 256> myGrey{};
    uint32_t myOne = 0;
    std::vector<unsigned char> myYCbCrTables;
    TIFFYCbCrToRGB *myYCbCr = nullptr;
};
