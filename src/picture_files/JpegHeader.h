#pragma once

#include <QSize>

#include <optional>
#include <vector>

class QIODevice;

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
