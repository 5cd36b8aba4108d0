#pragma once

#include <QFile>

/// No read of a picture file asks the system for more than this at a time. A kernel that does not
/// preempt a thread inside a system call lets one read that copies hundreds of megabytes out of the
/// page cache hold its core for hundreds of milliseconds: on one core the window's thread waits that
/// long. A read of this size ends within a millisecond or so.
constexpr qint64 kMostBytesARead = qint64(1) << 20;

/// Reads up to `size` bytes at `offset` of the file open as `handle` into `into`, at most
/// kMostBytesARead a call, whatever the system hands over per call, and gives how many it read: fewer
/// where the file ends or cannot be read.
qint64 ReadFileAt(int handle, char *into, qint64 offset, qint64 size);

/// @brief A picture file whose every read asks the system for at most kMostBytesARead, however much
///        its reader asks for: Qt's readers and libtiff read through it as through any QFile.
class BoundedReadFile : public QFile
{
public:
    using QFile::QFile;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
};
