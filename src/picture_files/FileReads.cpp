#include "FileReads.h"

#include <algorithm>
#include <cerrno>

#include <unistd.h>

qint64 ReadFileAt(int handle, char *into, qint64 offset, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 wanted = std::min(size - done, kMostBytesARead);
        const ssize_t count = ::pread(handle, into + done, size_t(wanted), off_t(offset + done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        done += count;
    }
    return done;
}

qint64 BoundedReadFile::readData(char *data, qint64 maxSize)
{
    qint64 done = 0;
    while (done < maxSize) {
        const qint64 wanted = std::min(maxSize - done, kMostBytesARead);
        // QFile's own read goes on until it has all it asked for, the file ends or the read fails.
        const qint64 count = QFile::readData(data + done, wanted);
        if (count < 0)
            return done > 0 ? done : count;
        done += count;
        if (count < wanted)
            break;
    }
    return done;
}
