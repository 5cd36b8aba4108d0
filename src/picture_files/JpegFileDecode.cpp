#include "JpegFileDecode.h"

#include "FileReads.h"
#include "JpegDecode.h"

#include <algorithm>

#include <sys/stat.h>

namespace {

/// The size the file open as `handle` has now; -1 where the system cannot tell.
qint64 SizeNow(int handle)
{
    struct stat status = {};
    return ::fstat(handle, &status) == 0 ? qint64(status.st_size) : -1;
}

} // namespace

DecodedPicture DecodeJpegFile(QFile &file, qint64 mostBytes, const std::function<void()> &sizeKnown)
{
    const qint64 size = file.size();
    if (sizeKnown)
        sizeKnown();
    return DecodeJpegFileRegion(file.handle(), 0, size, mostBytes);
}

DecodedPicture DecodeJpegFileRegion(int handle, qint64 offset, qint64 size, qint64 mostBytes)
{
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
