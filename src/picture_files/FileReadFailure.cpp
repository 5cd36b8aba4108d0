#include "FileReadFailure.h"

#include "app/Exceptions.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString ReadFailureReason(const QString &path, qint64 largestBytes)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status = {};
    if (stat(name.constData(), &status) != 0)
        return SystemReason(errno);
    if (const QString unfit = UnfitFileReason(status, largestBytes); !unfit.isEmpty())
        return unfit;
    // Opened without waiting, as the readers open it: a name that stands for a FIFO by now does not block.
    const int fd = open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return SystemReason(errno);
    close(fd);
    return SystemReason(EIO);
}

QString CouldNotReadMessage(const QString &path, qint64 largestBytes)
{
    return FileFailure(u"read", path, ReadFailureReason(path, largestBytes)).text + u'.';
}
