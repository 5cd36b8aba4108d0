#include "PictureFileIO.h"

#include "FileReads.h"
#include "JpegEncode.h"
#include "PictureForQtWriter.h"
#include "PngEncode.h"
#include "app/Exceptions.h"

#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>

namespace {

// Passes the encoder's writes and seeks on to the file and remembers the first one that fails, with the
// system's error number. Qt's own record of a write error does not do: a later seek clears it (the TIFF
// encoder seeks back to finish its header, so a TIFF cut short by a full disk would be committed as
// written), and Qt describes a write cut short as "Unknown error".
class WatchedWrite : public QIODevice
{
public:
    explicit WatchedWrite(QSaveFile &file) : myFile(file) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

    bool seek(qint64 pos) override
    {
        errno = 0;
        return watch(myFile.seek(pos)) && QIODevice::seek(pos);
    }
    qint64 size() const override { return myFile.size(); }

    /// Sees the file's buffer to the disk, so that a write that fails there is caught before the commit.
    void flushFile()
    {
        errno = 0;
        watch(myFile.flush());
    }

    bool failed() const { return myFailed; }
    /// The errno of the first failure (0 when none was set).
    int error() const { return myError; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        // In pieces, as files are read: one write that copies tens of megabytes into the page cache holds
        // the core as long, and on one core the window's thread waits for it.
        qint64 written = 0;
        while (written < length) {
            errno = 0;
            const qint64 piece = std::min(length - written, kMostBytesARead);
            const qint64 wrote = myFile.write(data + written, piece);
            if (!watch(wrote == piece))
                return wrote < 0 && written == 0 ? -1 : written + std::max<qint64>(wrote, 0);
            written += wrote;
        }
        return written;
    }

private:
    bool watch(bool ok)
    {
        if (!ok && !myFailed) {
            myFailed = true;
            myError = errno;
        }
        return ok;
    }

    QSaveFile &myFile;
    bool myFailed = false;
    int myError = 0;
};

} // namespace

void WritePictureFile(const Picture &picture, const QString &path, const char *format, int quality)
{
    RequirePicture(picture, "The picture to write");
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        throw FileWriteException(path, FileFailureReason(errno, file.errorString()));

    WatchedWrite device(file);
    QImageWriter writer(&device, format);
    const bool isJpeg = qstricmp(format, "JPEG") == 0 || qstricmp(format, "JPG") == 0;
    const bool isPng = qstricmp(format, "PNG") == 0;
    if (isJpeg)
        writer.setQuality(quality < 0 ? -1 : qMin(quality, 100));
    // Our JPEG and PNG encoders are several times faster than Qt's writer and decode to the same pixels;
    // they hand the file its bytes band by band as they encode. What the JPEG encoder leaves (pictures
    // that are not 32-bit) goes to Qt's writer; the PNG encoder takes every picture. Either fails, short
    // of a write the file refused, only when memory runs out.
    bool outOfMemory = false;
    bool encoded = false;
    if (isPng || (isJpeg && JpegEncoderTakes(picture))) {
        const ByteSink toFile = [&device](QByteArrayView bytes) {
            return device.write(bytes.data(), bytes.size()) == bytes.size();
        };
        encoded = isPng ? EncodePngTo(picture, toFile) : EncodeJpegTo(picture, quality, toFile);
        outOfMemory = !encoded;
    } else {
        // Qt's writers copy bytes that a picture holds beside its pixels into the file.
        const Picture written = PictureForQtWriter(picture, format);
        outOfMemory = written.isNull();
        encoded = !outOfMemory && writer.write(written);
    }
    // Qt 6.4's commit() can report success after a failed flush of its buffer; flushing first makes a
    // short write fail here, before the old file is replaced.
    if (encoded)
        device.flushFile();
    if (device.failed()) {
        file.cancelWriting();
        throw FileWriteException(path, FileFailureReason(device.error(), file.errorString()));
    }
    // The file took every byte it was given, so a picture that did not encode is our fault, not the
    // system's.
    if (!encoded) {
        file.cancelWriting();
        throw RuntimeException(
            FileFailure(u"write", path, outOfMemory ? QStringLiteral("Out of memory") : writer.errorString()));
    }
    errno = 0;
    if (!file.commit())
        throw FileWriteException(path, FileFailureReason(errno, file.errorString()));
}
