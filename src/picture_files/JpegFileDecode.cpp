#include "JpegFileDecode.h"

#include "FileReads.h"
#include "JpegDecode.h"
#include "JpegHeader.h"

#include <algorithm>

#include <sys/stat.h>

namespace {

/// The size the file open as `handle` has now; -1 where the system cannot tell.
qint64 SizeNow(int handle)
{
    struct stat status = {};
    return ::fstat(handle, &status) == 0 ? qint64(status.st_size) : -1;
}

/// Whether the header of the JPEG picture in the `size` bytes at `offset` of the file open as `handle`
/// is one the probe reads (JpegDeclaredFrame): libjpeg-turbo passes over runs of stray and fill bytes of
/// any length between segments, which the probe's walk bounds. None for a read that failed.
std::optional<bool> HeaderWithinBounds(int handle, qint64 offset, qint64 size)
{
    HandleBytes bytes(handle, offset + size);
    MpoBytesDevice header(bytes, offset, size);
    const bool within = JpegDeclaredFrame(header).has_value();
    if (bytes.Failed())
        return std::nullopt;
    return within;
}

} // namespace

QByteArrayView HandleBytes::At(qint64 offset, qint64 size)
{
    if (offset < 0 || offset >= mySize || size <= 0)
        return {};
    const qint64 wanted = std::min({size, kMostBytesAt, mySize - offset});
    if (offset < myWindowAt || offset + wanted > myWindowAt + myWindow.size()) {
        myWindow.resize(std::min(kMostBytesAt, mySize - offset));
        const qint64 read = ReadFileAt(myHandle, myWindow.data(), offset, myWindow.size());
        // Bytes the file no longer holds are not there to read; bytes it holds but did not give are a
        // read that failed.
        myFailed = myFailed || (read < myWindow.size() && SizeNow(myHandle) > offset + read);
        myWindow.resize(read);
        myWindowAt = offset;
    }
    const qint64 from = offset - myWindowAt;
    return QByteArrayView(myWindow).sliced(from, std::min(wanted, myWindow.size() - from));
}

DecodedPicture DecodeJpegFile(QFile &file, qint64 mostBytes, const std::function<void()> &sizeKnown)
{
    const qint64 size = file.size();
    if (sizeKnown)
        sizeKnown();
    return DecodeJpegFileRegion(file.handle(), 0, size, mostBytes);
}

DecodedPicture DecodeJpegFileRegion(int handle, qint64 offset, qint64 size, qint64 mostBytes)
{
    // What the probe refuses does not decode either.
    const std::optional<bool> header = HeaderWithinBounds(handle, offset, size);
    if (!header)
        return {{}, OpenFailure::Unreadable};
    if (!*header)
        return {{}, OpenFailure::DoesNotDecode};
    const qint64 end = offset + size;
    qint64 at = offset;
    bool readShort = false;
    const BytesReadInPieces pieces{[&](char *into, qsizetype most) {
        const qint64 wanted = std::min<qint64>(most, end - at);
        const qint64 read = ReadFileAt(handle, into, at, wanted);
        readShort = readShort || read < wanted;
        at += read;
        return qsizetype(read);
    }};
    const std::optional<Picture> jpeg = DecodeJpeg(pieces, mostBytes);
    if (jpeg && !jpeg->isNull())
        return {*jpeg, OpenFailure::None};
    // A read that came short where the file still holds the bytes failed; where it no longer does, the
    // file shrank, and what it held no longer decodes.
    return {{}, readShort && SizeNow(handle) > at ? OpenFailure::Unreadable : OpenFailure::DoesNotDecode};
}
