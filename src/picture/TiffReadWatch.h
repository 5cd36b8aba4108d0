#pragma once

class QIODevice;

/// Hands libtiff's warnings and errors to the TiffReadWatch of the read they come from, for the whole
/// process: libtiff has one handler for every thread.
/// @note Called at start-up, before any other thread starts (see SetUpPictureReaders).
void InstallTiffMessageHandler();

/// @brief Watches one read by Qt's TIFF reader on this thread, from its construction to its end, for
///        libtiff's word that data the picture needs is missing.
/// @note libtiff goes on without what it cannot read, and Qt's reader shows the rest: a strip of JPEG
///       data that ends early comes out grey below where it ends, a palette picture whose colour map
///       lies past the file's end comes out in greys. Only libtiff's messages tell those from whole
///       files, whose offsets may all lie within the file. Messages that a whole file may give too (a
///       tag of no known kind, byte counts that libtiff mends) do not count.
class TiffReadWatch
{
public:
    /// Watches what libtiff says while `device` is read on this thread.
    explicit TiffReadWatch(const QIODevice &device);
    ~TiffReadWatch();

    TiffReadWatch(const TiffReadWatch &) = delete;
    TiffReadWatch &operator=(const TiffReadWatch &) = delete;

    /// Whether libtiff has said that data the picture needs is missing.
    bool DataWentMissing() const { return myDataWentMissing; }

private:
    friend struct TiffMessages;

    const QIODevice &myDevice;
    /// The read this one is nested in on the same thread (a reader that reads another picture), watched
    /// again once this one ends.
    TiffReadWatch *myOuter;
    bool myDataWentMissing = false;
};
