#pragma once

#include "AlteredFileView.h"
#include "app/PictureType.h"

#include <QIODevice>

#include <array>
#include <memory>

/// @brief Where a walk over a PNG file's chunks, from the one after its signature to its pixel data,
///        stands.
struct PngChunkWalk
{
    static constexpr qint64 kAfterSignature = 8;

    qint64 next = kAfterSignature; ///< where the chunk the walk looks at next begins; every chunk before it is seen
    qint64 last = 0;               ///< where the last chunk the walk saw begins
    bool ended = false;            ///< it reached the pixel data, or a chunk header that makes no sense
};

/// @brief A read-only view of a PNG file in which every whole tRNS chunk before the pixel data reads
///        as a private chunk of the same size, which readers pass over.
/// @note It finds the chunks to hide by walking their headers in the pieces the view reads, each chunk
///       once; it reads the file itself, a piece at a time, only for the headers a read skips over. The
///       view costs a piece of memory, whatever the file's size or its number of chunks.
class PngKeyHiddenView : public AlteredFileView
{
public:
    /// A view of the PNG file that starts at `file`'s position, opened for reading, whose first whole
    /// tRNS chunk begins `firstKey` bytes into it. `file` must outlive the view.
    PngKeyHiddenView(QIODevice &file, qint64 firstKey);

protected:
    void Alter(char *data, qint64 at, qint64 count, qint64 held) override;

private:
    /// Puts the private chunk over the bytes of `chunk` (from the file's start) that `data`, read from
    /// `at`, holds.
    void HideChunk(qint64 chunk, char *data, qint64 at, qint64 count) const;

    qint64 myFirstKey;
    PngChunkWalk myWalk;  ///< from the first key on: no chunk before it is hidden
    qint64 myHiddenChunk; ///< where the last whole tRNS chunk the walk saw begins; -1 for none yet
};

/// @brief Reads a 16-bit RGB PNG file with a key colour so that the key colour shows transparent.
///
/// Qt's reader takes such a file for one with an alpha channel, and leaves three channels of each pixel
/// in the place of four: the colours shift, and the last quarter of each row keeps whatever the memory
/// held. Without its tRNS chunk, the reader reads the same file right, as opaque RGB; the key colour is
/// then made transparent here, by the PNG format's rule: a pixel whose three 16-bit samples
/// equal the key's. The key is the first whole tRNS chunk's (six bytes, its checksum right) before the
/// pixel data: libpng passes over the others. Every other file is read as it is.
class PngKeyColour
{
public:
    /// For the PNG file that starts at `file`'s position, which must outlive this; the device is left
    /// where it was.
    explicit PngKeyColour(QIODevice &file);
    ~PngKeyColour();

    PngKeyColour(const PngKeyColour &) = delete;
    PngKeyColour &operator=(const PngKeyColour &) = delete;

    /// What Qt's reader reads: the file, or a view of it without its tRNS chunks.
    QIODevice &Device();

    /// `picture`, as Qt's reader read it from Device(), with its key colour transparent: 16-bit RGBA,
    /// the format Qt's reader declares for the file.
    void MakeKeyTransparent(Picture &picture) const;

private:
    QIODevice &myFile;
    std::unique_ptr<PngKeyHiddenView> myView; ///< only for a file with a key colour
    std::array<quint16, 3> myKey{};           ///< red, green, blue
};
