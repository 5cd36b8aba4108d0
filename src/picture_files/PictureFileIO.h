#pragma once

#include "PictureBudget.h"
#include "picture/Picture.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <utility>

/// @brief A decoded picture, or why there is none.
struct DecodedPicture
{
    Picture picture;
    OpenFailure failure = OpenFailure::DoesNotDecode;
    /// For UnreadLayout, what the file is, as PictureProbe names it.
    const char *unreadLayout = nullptr;
};

/// Reads the header of the picture file at `path`, and nothing more, for the size it declares and the
/// memory its decode takes. The format is the one whose signature the file begins with (see
/// PictureSignatureOf), never the name's (a .jps file is a JPEG): a file of any other format is refused
/// before any reader sees it, as OtherFormat where its signature names that format, DoesNotDecode where
/// nothing does (TGA has no signature). A TIFF file of a layout the program does not read is refused as
/// UnreadLayout, which names it. A picture whose size cannot be read from its header does not
/// decode: the size is never learnt by decoding.
PictureProbe ProbePictureFile(const QString &path);

/// Decodes the picture file at `path`: the caller has probed it and decided it may take `mostBytes`. The
/// decode reads the header again, from the file it decodes, and a picture that declares more than that
/// by then (see DecodeBytes) does not decode: the file changed since its probe. The orientation tag is not applied:
/// pictures come as stored. Data that ends before the last pixel does not decode, in every format. JPEG content comes
/// as a plain 32-bit picture (see DecodeJpeg), TIFF as DecodeTiff gives it, PNG as DecodePng gives it, other formats as
/// Qt's reader gives them. A picture that the memory cannot hold while it is read (an allocation fails) gives
/// OverMemory.
DecodedPicture DecodePictureFile(const QString &path, qint64 mostBytes);

/// Probes, then decodes only a picture within the budget and the memory available, without asking
/// anyone: what a batch run or a folder's sample picture opens. The memory available is what the other
/// decodes in flight leave (see DecodeMemory), and the picture's is held against theirs until its decode
/// ends. The decode takes no more than it holds, what its probe found, whatever the memory available
/// besides (see DecodePictureFile). `probed`, when given, runs between the probe and the decode: where a
/// test changes the file meanwhile. Where an allocation fails on the way, OverMemory.
DecodedPicture LoadPictureWithinBudget(const QString &path, const std::function<void()> &probed = {});

/// LoadPictureWithinBudget's picture: nil when the file does not decode or is over the budget.
Picture LoadPicture(const QString &path);

/// Loads two picture files at once, each as LoadPictureWithinBudget gives it. Both are checked before
/// either decodes, the right one against what the left one holds: of a pair that fits the memory alone
/// but not together, the right one is refused (OverMemory).
std::pair<DecodedPicture, DecodedPicture> LoadPicturePair(const QString &left, const QString &right);

/// Writes `picture` to `path` in `format` ("PNG", "JPEG", "BMP", "TIFF") through a QSaveFile, so a
/// failed or interrupted write leaves any earlier file in place. Every byte written is the picture's
/// (see PictureForQtWriter): the same picture saved twice gives the same file, which reads back to its
/// pixels and colours. JPEG takes `quality` (0..100); the others ignore it.
///
/// PNG and JPEG files are handed to the file band by band as they are encoded (see EncodePngTo and
/// EncodeJpegTo): writing one holds besides the picture about 5 MB at most for each thread of the work
/// pool, whatever the picture's size. A PNG of a picture that is neither Format_RGB32 nor Format_ARGB32
/// also holds a 32-bit copy of it; a JPEG of one goes through Qt's writer, row by row, from the picture
/// or from the copy PictureForQtWriter makes of it.
/// @throws RuntimeException when the picture could not be written: FileWriteException when the system
///         refused a write, "Out of memory" when the encoder's memory ran out. The earlier file stays.
void WritePictureFile(const Picture &picture, const QString &path, const char *format, int quality = -1);

/// Sets up the picture readers: raises Qt's decoder allocation limit so that pictures up to the
/// 32767-pixel side limit load, and bounds the scans of the JPEG data inside a TIFF file as our own
/// JPEG decoder bounds those of a JPEG file.
/// @note Runs once, in main(), before the QApplication or any other thread exists: it sets the
///       environment, which libtiff reads each time it opens a file, and which may not change while
///       another thread reads it.
void SetUpPictureReaders();
