#include "iniClass.h"

#include "Exceptions.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace {

constexpr char CR = '\r';

// Qt folds only ASCII letters, which is what the file's names are made of; other bytes must match
// exactly. Folding keeps every byte in its place, so positions found in the folded text hold in the original.
QByteArray Folded(QByteArrayView bytes)
{
    return bytes.toByteArray().toLower();
}

// A section name, key or value sits on one line; a CR or LF inside it would split the entry in two.
QByteArray OneLine(QByteArrayView bytes)
{
    QByteArray line = bytes.toByteArray();
    line.removeIf([](char c) { return c == '\r' || c == '\n'; });
    return line;
}

// Hand-edited files may end their lines with CRLF or LF, or lack the last line end; the program's own
// files end every line with a single CR, which the section and entry searches rely on.
QByteArray WithCrLineEnds(QByteArrayView original)
{
    QByteArray text = original.toByteArray();
    text.replace("\r\n", "\r");
    text.replace('\n', CR);
    if (!text.isEmpty() && !text.endsWith(CR))
        text += CR;
    return text;
}

// Reads to the end, but stops one byte past `limit`, which is enough to tell a file that grew past it.
// Gives the system's error, 0 when the end was reached.
int ReadUpTo(int fd, qint64 limit, QByteArray &bytes)
{
    char chunk[64 * 1024];
    while (bytes.size() <= limit) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            break;
        bytes.append(chunk, got);
    }
    return 0;
}

// QLockFile reads a lock file it finds, and its helper file ".rmlock" when the lock looks stale: at
// a FIFO that read would wait for a writer that never comes. Only a regular file, or nothing, is a lock.
bool CanBeALock(const QString &path)
{
    struct stat status = {};
    return lstat(QFile::encodeName(path).constData(), &status) != 0 || S_ISREG(status.st_mode);
}

enum class Lock
{
    Held,
    /// Cannot be made: the folder is closed to writing, missing or full, or something other than a file
    /// stands at the lock's names.
    Unavailable,
    /// Held by another writer all through the wait.
    Busy
};

// Tries again every few milliseconds rather than with QLockFile's own pauses, which grow from 100 ms
// to seconds and would let a stream of other writers keep this one out.
Lock TakeLock(QLockFile &lock, std::chrono::milliseconds wait)
{
    const QDeadlineTimer deadline(wait);
    std::chrono::milliseconds pause(1);
    for (;;) {
        if (!CanBeALock(lock.fileName()) || !CanBeALock(lock.fileName() + QStringLiteral(".rmlock")))
            return Lock::Unavailable;
        if (lock.tryLock(0))
            return Lock::Held;
        if (lock.error() != QLockFile::LockFailedError)
            return Lock::Unavailable;
        if (deadline.hasExpired())
            return Lock::Busy;
        std::this_thread::sleep_for(std::min(pause, std::chrono::milliseconds(deadline.remainingTime())));
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

} // namespace

iniClass::iniClass(QString file, std::chrono::milliseconds lockWait)
    : iniFileName(std::move(file)), myLockWait(lockWait)
{}

QByteArray iniClass::ValueInText(QByteArrayView original, QByteArrayView section, QByteArrayView key)
{
    const QByteArray text = WithCrLineEnds(original);
    const QByteArray folded = Folded(text);
    const qsizetype headerAt = folded.indexOf(Folded('[' + OneLine(section) + ']' + CR));
    if (headerAt < 0)
        return {};
    const qsizetype keyAt = folded.indexOf(Folded(OneLine(key) + '='), headerAt + 1);
    if (keyAt < 0)
        return {};
    // The value is what follows the line's first "=" after the key's first letter, further "=" included.
    QByteArrayView line = QByteArrayView(text).sliced(keyAt + 1);
    const qsizetype lineEnd = line.indexOf(CR);
    if (lineEnd >= 0)
        line = line.first(lineEnd);
    const qsizetype equals = line.indexOf('=');
    return equals < 0 ? QByteArray() : line.sliced(equals + 1).toByteArray();
}

QByteArray iniClass::TextWithValue(QByteArrayView original, QByteArrayView section, QByteArrayView key,
                                   QByteArrayView value)
{
    const QByteArray text = WithCrLineEnds(original);
    const QByteArray header = '[' + OneLine(section) + ']';
    const QByteArray storedValue = OneLine(value);
    const QByteArray entry = OneLine(key) + '=' + storedValue + CR;
    const QByteArray folded = Folded(text);

    const qsizetype headerAt = folded.indexOf(Folded(header));
    if (headerAt < 0)
        return text + header + CR + entry;

    // Every line ends with CR now, so the header line has one. The section's entries run from the next
    // line to the next line that starts with "[" (which may be that very line, for an empty section).
    const qsizetype bodyAt = text.indexOf(CR, headerAt + header.size()) + 1;
    const qsizetype nextSection = text.indexOf("\r[", bodyAt - 1);
    const qsizetype bodyEnd = nextSection < 0 ? text.size() : nextSection + 1;

    const QByteArray keyEquals = Folded(OneLine(key) + '=');
    const qsizetype keyAt = QByteArrayView(folded).sliced(bodyAt, bodyEnd - bodyAt).indexOf(keyEquals);
    if (keyAt < 0)
        return text.first(bodyEnd) + entry + text.sliced(bodyEnd);

    // The stored key keeps its letter case; the old value and its line end give way to the new ones.
    const qsizetype valueAt = bodyAt + keyAt + keyEquals.size();
    const qsizetype lineEnd = text.indexOf(CR, valueAt);
    return text.first(valueAt) + storedValue + CR + text.sliced(lineEnd + 1);
}

iniClass::FileText iniClass::readFile() const
{
    const QByteArray name = QFile::encodeName(iniFileName);
    struct stat named = {};
    if (stat(name.constData(), &named) != 0) {
        // No file yet is the first run, not a failure.
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        return {.exists = true, .bytes = {}, .failure = SystemReason(errno)};
    }
    FileText file{.exists = true, .bytes = {}, .failure = UnfitFileReason(named, iniClass::MaximumFileSize)};
    if (!file.failure.isEmpty())
        return file;

    // Opened without waiting, and looked at again once open: the name may stand for another file by now.
    const int fd = open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {.exists = true, .bytes = {}, .failure = SystemReason(errno)};
    struct stat opened = {};
    file.failure = fstat(fd, &opened) != 0 ? SystemReason(errno) : UnfitFileReason(opened, iniClass::MaximumFileSize);
    if (file.failure.isEmpty()) {
        if (const int error = ReadUpTo(fd, MaximumFileSize, file.bytes); error != 0)
            file.failure = SystemReason(error);
        else if (file.bytes.size() > MaximumFileSize)
            file.failure = LargerThanReason(iniClass::MaximumFileSize);
    }
    close(fd);
    if (!file.failure.isEmpty())
        file.bytes.clear();
    return file;
}

std::optional<QByteArray> iniClass::valuesInMemory() const
{
    const std::lock_guard guard(myMemoryGuard);
    if (myReadFailure.isEmpty())
        return std::nullopt;
    return myValuesInMemory;
}

bool iniClass::setInMemory(const QString &section, const QString &key, const QString &value)
{
    const std::lock_guard guard(myMemoryGuard);
    if (myReadFailure.isEmpty())
        return false;
    myValuesInMemory = TextWithValue(myValuesInMemory, section.toLatin1(), key.toLatin1(), value.toLatin1());
    return true;
}

void iniClass::keepValuesInMemory(const QString &reason)
{
    const std::lock_guard guard(myMemoryGuard);
    if (myReadFailure.isEmpty())
        myReadFailure = reason;
}

QString iniClass::CheckReadable()
{
    if (!iniFileName.isEmpty() && !valuesInMemory())
        keepValuesInMemory(readFile().failure);
    const std::lock_guard guard(myMemoryGuard);
    return myReadFailure;
}

int iniClass::GetPreference(const QString &section, const QString &key, QString &value) const
{
    value.clear();
    if (iniFileName.isEmpty())
        return 0;
    const std::optional<QByteArray> kept = valuesInMemory();
    const QByteArray text = kept ? *kept : readFile().bytes;
    value = QString::fromLatin1(ValueInText(text, section.toLatin1(), key.toLatin1()));
    return int(value.size());
}

void iniClass::SetPreference(const QString &section, const QString &key, const QString &value)
{
    if (iniFileName.isEmpty())
        throw NilObjectException(QStringLiteral("The preference file has no name"));
    if (setInMemory(section, key, value))
        return;

    // The file is read, changed and replaced whole, so another writer that did the same in between
    // would lose its value: the lock keeps every other writer out until the new file is in place. A
    // lock that cannot be made is no reason to drop the value: in such a folder this write fails on
    // its own and says why, or skips a read-only file as it always has.
    QLockFile lock(iniFileName + QStringLiteral(".lock"));
    if (TakeLock(lock, myLockWait) == Lock::Busy)
        throw RuntimeException(FileFailure(
            u"write", iniFileName, QStringLiteral("it is locked by another process (%1)").arg(lock.fileName())));

    const FileText current = readFile();
    // Writing now would put this run's few values in place of a file we could not even read.
    if (!current.failure.isEmpty()) {
        keepValuesInMemory(current.failure);
        setInMemory(section, key, value);
        return;
    }
    const QByteArray text = TextWithValue(current.bytes, section.toLatin1(), key.toLatin1(), value.toLatin1());

    // A file its owner made read-only (or immutable) keeps its old values; the program goes on with the
    // ones it holds.
    if (current.exists && !QFileInfo(iniFileName).isWritable())
        return;

    // The new text goes to a temporary file that replaces the old one only once it is complete.
    QSaveFile file(iniFileName);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        const UserMessage message = FileFailure(u"write", iniFileName, FileFailureReason(errno, file.errorString()));
        if (current.exists)
            throw RuntimeException(message);
        throw NilObjectException(message);
    }
    // Qt 6.4's commit() misses a write error that arises while it flushes the buffer, and would put the
    // truncated file in place of the old one; so the bytes are seen to the disk before committing.
    errno = 0;
    if (file.write(text) != text.size() || !file.flush()) {
        const int error = errno;
        file.cancelWriting();
        throw RuntimeException(FileFailure(u"write", iniFileName, FileFailureReason(error, file.errorString())));
    }
    errno = 0;
    if (!file.commit())
        throw RuntimeException(FileFailure(u"write", iniFileName, FileFailureReason(errno, file.errorString())));
}
