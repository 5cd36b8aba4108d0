#include "JpegFileDecode.h"

#include "FileReadAhead.h"
#include "JpegDecode.h"

#include <algorithm>

DecodedPicture DecodeJpegFile(QFile &file, qint64 mostBytes, const std::function<void()> &sizeKnown)
{
    const qint64 size = file.size();
    if (sizeKnown)
        sizeKnown();
    const int handle = file.handle();
    qint64 offset = 0;
    bool readShort = false;
    const BytesReadInPieces pieces{[&](char *into, qsizetype most) {
        const qint64 wanted = std::min<qint64>(most, size - offset);
        const qint64 read = ReadFileAt(handle, into, offset, wanted);
        readShort = readShort || read < wanted;
        offset += read;
        return qsizetype(read);
    }};
    const std::optional<Picture> jpeg = DecodeJpeg(pieces, mostBytes);
    if (jpeg && !jpeg->isNull())
        return {*jpeg, OpenFailure::None};
    // A read that came short where the file still holds the bytes failed; where it no longer does, the
    // file shrank, and what it held no longer decodes.
    return {{}, readShort && file.size() > offset ? OpenFailure::Unreadable : OpenFailure::DoesNotDecode};
}
