// The whole way the program opens a picture file, on arbitrary bytes written to a file: the size probe
// reads the header alone, and only a picture the probe finds within the fuzzing budget (its size, and
// the scans of any JPEG data in the file) is decoded, through whichever reader its content calls for
// (our JPEG decoder, Qt's readers of BMP, GIF and PNG, the TIFF reader); any other content is refused by
// its first bytes. Likewise an MPO file: its probe, then its two
// views. A decoded picture must have the size its probe declared, sides within the limit, and nothing
// may crash or allocate more than the declared size needs.
#include "FuzzBudget.h"

#include "picture_files/JpegDecode.h"
#include "picture_files/MpoFrames.h"
#include "picture_files/OpenMPOFile.h"
#include "picture_files/PictureFileIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The MPO reader reads a file a 256 KB window at a time: a copy padded with zeros past its first window
// has the views its index names read from a file larger than one window.
constexpr qint64 kPaddedMpoSize = (qint64(256) << 10) + 4096;

void Require(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz_picture: %s\n", what);
    std::abort();
}

bool SidesWithinLimit(QSize size)
{
    return size.width() >= 1 && size.height() >= 1 && size.width() <= kMaxPictureSide &&
           size.height() <= kMaxPictureSide;
}

/// @brief A file of this process's own, rewritten with each input; in memory where the system offers
///        a memory-backed folder, so that the disk is not written thousands of times a second.
class InputFile
{
public:
    InputFile() : myFile(Folder() + QStringLiteral("/fuzz_picture-XXXXXX"))
    {
        Require(myFile.open(), "no temporary file for the inputs");
    }

    /// Writes `bytes`, followed by zeros up to `size` bytes, and gives the file's path. Nothing of an
    /// earlier input stays behind, so that an input found failing fails again on its own.
    QString Write(QByteArrayView bytes, qint64 size)
    {
        Require(myFile.resize(0) && myFile.seek(0) && myFile.write(bytes.data(), bytes.size()) == bytes.size() &&
                    myFile.flush() && myFile.resize(size),
                "the input could not be written to its file");
        return myFile.fileName();
    }

private:
    static QString Folder()
    {
        const QFileInfo shared(QStringLiteral("/dev/shm"));
        return shared.isDir() && shared.isWritable() ? shared.filePath() : QDir::tempPath();
    }

    QTemporaryFile myFile;
};

void CheckPicture(const QString &path, QByteArrayView bytes)
{
    const PictureProbe probe = ProbePictureFile(path);
    if (probe.failure != OpenFailure::None)
        return;
    Require(SidesWithinLimit(probe.size), "a probe beyond the side limit");
    // A JPEG file is read through a buffer besides its picture; other decoders may take more too.
    QFile file(path);
    const bool jpeg = file.open(QIODevice::ReadOnly) && IsJpeg(file.peek(2));
    Require(probe.bytes >= PictureBytes(probe.size) + (jpeg ? kJpegReadBufferBytes : 0),
            "a probe whose memory is less than its picture's");
    if (probe.bytes > kFuzzBudgetBytes || !JpegScansWithinFuzzBudget(bytes, probe.size))
        return;
    // The file is the same: what its probe counted is what its decode counts again.
    const DecodedPicture decoded = DecodePictureFile(path, probe.bytes);
    if (decoded.failure != OpenFailure::None) {
        Require(decoded.picture.isNull(), "a picture from a decode that failed");
        return;
    }
    // Never larger than its probe, or the budget would have seen a smaller picture than the one decoded.
    const QSize size = decoded.picture.size();
    Require(size.width() <= probe.size.width() && size.height() <= probe.size.height(),
            "a picture larger than its probe declared");
}

void CheckMpo(const QString &path, QByteArrayView bytes)
{
    const Module1::MpoProbe mpo = Module1::ProbeMPOFile(path);
    const PictureProbe &probe = mpo.probe;
    if (probe.failure != OpenFailure::None)
        return;
    Require(SidesWithinLimit(probe.size), "an MPO probe beyond the side limit");
    // The reader holds its buffers while both views decode.
    Require(probe.bytes > PictureBytes(probe.size) + Module1::kMpoReaderBytes,
            "an MPO probe whose memory is less than its larger view's and its reader's");
    if (probe.bytes > kFuzzBudgetBytes || !JpegScansWithinFuzzBudget(bytes, probe.size))
        return;
    const Module1::MpoViews views = Module1::OpenMPOFile(path, kFuzzBudgetBytes);
    if (views.failure != OpenFailure::None) {
        Require(views.left.isNull() && views.right.isNull(), "views from an MPO file that failed");
        return;
    }
    for (const Picture &view : {views.left, views.right}) {
        Require(view.format() == QImage::Format_RGB32, "an MPO view not of the working kind");
        Require(SidesWithinLimit(view.size()), "an MPO view beyond the side limit");
    }
    Require(PictureBytes(views.left.size()) + PictureBytes(views.right.size()) <= kFuzzBudgetBytes,
            "MPO views beyond the memory they were allowed");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // As the program's main does, before any thread starts.
    SetUpPictureReaders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static InputFile file;
    static InputFile padded;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = file.Write(bytes, bytes.size());
    CheckPicture(path, bytes);
    CheckMpo(path, bytes);
    if (bytes.size() < kPaddedMpoSize && FindMpoFramesByIndex(bytes, kPaddedMpoSize))
        CheckMpo(padded.Write(bytes, kPaddedMpoSize), bytes);
    return 0;
}
