#pragma once

#include "AlteredFileView.h"
#include "app/PictureType.h"

#include <QIODevice>
#include <QList>
#include <QRect>
#include <QRgb>

#include <memory>
#include <optional>

/// @brief The first picture of a GIF file, as Qt's reader finds it: the only one it decodes for us.
struct GifFirstPicture
{
    QRect frame;        ///< where the image descriptor puts the picture on the logical screen
    qint64 flagsAt = 0; ///< where the descriptor's flags byte lies, from the file's start
    uchar flags = 0;    ///< that byte
    bool interlaced = false;
    QList<QRgb> colours;           ///< the picture's own colour table, opaque; empty when it has none
    std::optional<int> background; ///< the screen's background colour, where the screen has a colour table
    qint64 dataAt = 0; ///< where the picture's data begins, with its minimum code size, from the file's start
};

/// @brief Where the walk of a GIF file's blocks to its first picture ended.
struct GifWalk
{
    std::optional<GifFirstPicture> first; ///< none where the walk found no picture
    bool cut = false;                     ///< the bytes ended before the first picture's data: the file is cut short
};

/// The one walk of a GIF file's blocks, from the file's start at `device`'s position to the first
/// picture's data, as Qt's reader walks them: it takes the first data sub-block of a graphic control or
/// application extension for the extension's fields, whatever its size, so that one of size 0 is not
/// yet the extension's terminator. Finds no picture where the file is no GIF, or ends (cut) or holds
/// something else before its first image descriptor, or ends in the picture's own colour table (cut).
/// Reads through a chunk of bounded size and skips what lies past it, so a file of any size costs little
/// memory, and one of many small blocks a read a chunk. Leaves the device where it was.
GifWalk WalkToGifFirstPicture(QIODevice &device);

/// @brief A byte of a GIF file that Qt's reader is to read as another.
struct GifByteChange
{
    qint64 at = 0; ///< from the file's start
    char value = 0;
};

/// @brief Where the data of a GIF file's first picture ends for Qt's reader, where the file holds codes
///        after the one that gives the picture's last pixel: right after that code.
struct GifDataEnd
{
    /// The end code in place of the code that follows, at the code size there, and a zero size for the
    /// sub-block after the end code's last bit, where the data's terminator is not already there.
    QList<GifByteChange> changes;
    qint64 readEnd = 0; ///< the byte after that zero size, from the file's start: what follows is not read
};

/// @brief A read-only view of a GIF file in which a few bytes read as others, and that may end early.
class GifAlteredView : public AlteredFileView
{
public:
    /// A view of `file` from its position on, of at most `length` bytes, opened for reading, in which the
    /// bytes `changes` name (from that position) read as they say. `file` must outlive the view.
    GifAlteredView(QIODevice &file, qint64 length, QList<GifByteChange> changes);

protected:
    void Alter(char *data, qint64 at, qint64 count) override;

private:
    QList<GifByteChange> myChanges;
};

/// @brief Reads a GIF file so that Qt's reader decodes its first picture as meant: every row in place,
///        and no code past its last pixel.
///
/// Qt's reader finds a picture of 3 or 4 rows (those of the screen it shows) too short for the second
/// pass of its interlace: it goes from the first pass to the second at the third row, where the third
/// pass begins, so the rows of the second and third passes share the third row and the second shows the
/// first row again. Told the picture is not interlaced, the reader puts the rows in the order the data
/// holds them, 0, 2, 1, 3, one below the other; the second and third then change places. Every other
/// picture is read as it is.
///
/// Qt's reader also decodes every code of the picture's data, however many follow the last pixel, and
/// only then drops what falls outside the picture; even after an end code it walks the data's
/// sub-blocks to their terminator, and its size probe reads the whole file. It is shown data that ends
/// right after the last pixel's code, followed by nothing.
class GifReading
{
public:
    /// For the GIF file that starts at `file`'s position, which must outlive this, whose first picture
    /// is `first` (see WalkToGifFirstPicture) and whose data ends at `dataEnd` (see WalkGifPictureData).
    GifReading(QIODevice &file, const std::optional<GifFirstPicture> &first, const std::optional<GifDataEnd> &dataEnd);
    ~GifReading();

    GifReading(const GifReading &) = delete;
    GifReading &operator=(const GifReading &) = delete;

    /// What Qt's reader reads: the file, or a view of it altered as this says.
    QIODevice &Device();

    /// Puts the rows of `picture`, as Qt's reader read it from Device(), in place.
    void PutRowsInPlace(Picture &picture) const;

private:
    QIODevice &myFile;
    std::unique_ptr<GifAlteredView> myView;
    QRect myFrame; ///< the picture whose second and third rows change places; empty for none
};
