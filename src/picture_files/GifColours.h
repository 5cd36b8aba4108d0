#pragma once

#include "GifBlocks.h"

#include <QRgb>

#include <array>

/// @brief The colours a GIF file's first picture shows: of each index its codes may give, and of the
///        screen around it.
///
/// GIF pictures show the colours Qt's reader gave them, which the program read them with before, so
/// that a picture opens as it always has, even where its file names colours it does not have:
/// - an index is looked up in the picture's own colour table, else in the screen's; where neither has
///   one, every index that a table of the size the screen descriptor names would hold is black;
/// - an index past the table (or its size) is white, transparent where the picture has alpha;
/// - the transparent index keeps its colour, with alpha 0;
/// - the screen around the picture shows the transparent colour where the file names one (transparent
///   black where the picture has a table of its own), else the background index's colour where the
///   screen has a table, else black.
/// The picture has alpha exactly when a graphic control extension before it names a transparent colour.
struct GifColours
{
    std::array<QRgb, 256> ofIndex{};
    QRgb screen = 0;
};

/// The colours of `first`, each opaque one with alpha 255.
GifColours GifColoursOf(const GifFirstPicture &first);
