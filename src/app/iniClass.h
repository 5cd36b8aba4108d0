#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <chrono>
#include <mutex>
#include <optional>

/// @brief The preference file: sections of key=value lines, each line ended by a single CR.
/// @note The file is 8-bit text kept byte for byte; texts cross this interface as Latin-1, so every
///       byte read comes back unchanged when written. Every call reads the whole file afresh and every
///       write replaces it whole, atomically: a write that fails leaves the previous file in place, and a
///       read sees either the old file or the new one, never a part. Each write holds the lock file
///       beside the preference file (its name + ".lock") from its read to its write, so that two
///       runs of the program, or two objects, writing at once cannot lose one another's values.
///       A file that exists but cannot be read (a folder, a FIFO, a device, too large, closed to the user)
///       is never written, replaced or deleted: from the first write that meets it on, or from
///       CheckReadable, the object keeps the run's values in memory and leaves the file alone.
///       Lookups are case-insensitive substring searches, so a key also matches the tail of a longer
///       key ("Width" finds "CardWidth"); no key of the program is the tail of another in its section.
class iniClass
{
public:
    /// A write holds the lock file only for its own read and write, a few milliseconds; one that is held
    /// for seconds belongs to a writer that is stuck (stopped, or on a network share that hangs).
    static constexpr std::chrono::milliseconds LockWait{5000};

    /// `file` is the preference file's path; it need not exist. An empty path is no file at all.
    /// `lockWait` is how long a write waits for another writer's lock before it gives up.
    explicit iniClass(QString file, std::chrono::milliseconds lockWait = LockWait);
    virtual ~iniClass() = default;

    /// Gives the value stored under `key` in `section` (always assigned, "" when missing) and its length.
    /// Never throws and never waits: a file that cannot be read gives "" and 0, as a missing one does.
    int GetPreference(const QString &section, const QString &key, QString &value) const;

    /// Stores key=value in `section`, creating the file, the section or the entry as needed. A file that
    /// exists but is not writable (read-only, immutable, on a read-only disk) is left as it is, silently.
    /// A file that exists but cannot be read is left as it is too, and the value is kept in memory for
    /// the run, where GetPreference finds it.
    /// A lock that cannot be made (a folder closed to writing, a read-only disk, something other than a
    /// file at its name) does not hold the write back: it goes ahead unlocked, and fails or not on its own.
    /// @throws NilObjectException when there is no file name or a missing file cannot be created;
    ///         RuntimeException when a writable file cannot be rewritten (the old file is kept), or when
    ///         another writer holds the lock for longer than `lockWait` (the file is left as it is). Both
    ///         name the file and the reason for the user.
    void SetPreference(const QString &section, const QString &key, const QString &value);

    /// Reads the file to see whether it can be read; gives the reason it cannot ("it is a folder", "it is
    /// larger than 16 MB", "it is not a regular file" or the system's reason), empty when it can or does
    /// not exist yet. When it cannot, the object works in memory from then on, starting without values.
    QString CheckReadable();

    /// The value stored under `key` in `section` of the file's bytes, empty when missing.
    /// The section is found only by a header line that ends right after its "]"; the key search then
    /// runs on past the section's end into the sections that follow. Lines may end with CR, CRLF or LF.
    static QByteArray ValueInText(QByteArrayView text, QByteArrayView section, QByteArrayView key);

    /// The file's bytes after storing key=value in `section` (an empty `text` gives a new file).
    /// A replaced entry keeps its place and its key's letter case; a new entry ends its section; a new
    /// section ends the file. CR and LF never reach the stored section, key or value, and line ends
    /// other than a single CR (hand-edited files) are made CR first, so that no entry is lost.
    static QByteArray TextWithValue(QByteArrayView text, QByteArrayView section, QByteArrayView key,
                                    QByteArrayView value);

    /// Files beyond this size are refused rather than read whole into memory.
    static constexpr qint64 MaximumFileSize = 16 * 1024 * 1024;

    const QString iniFileName;

protected:
    struct FileText
    {
        bool exists = false;
        QByteArray bytes;
        /// Why an existing file could not be read; empty when it was read (or does not exist).
        QString failure;
    };

    /// The whole file, read only when it is a regular file of at most MaximumFileSize bytes.
    /// @note Virtual so that a test can stop a write between its read and its write.
    virtual FileText readFile() const;

private:
    /// The values kept in memory since the file could not be read; nothing while the file is used.
    std::optional<QByteArray> valuesInMemory() const;
    /// Stores key=value in the values kept in memory, when the file could not be read; false otherwise.
    bool setInMemory(const QString &section, const QString &key, const QString &value);
    /// Leaves the file alone from now on, because of `reason` (nothing changes for an empty one).
    void keepValuesInMemory(const QString &reason);

    const std::chrono::milliseconds myLockWait;

    /// Why the file could not be read, once that happened; from then on the values live in
    /// `myValuesInMemory` (in the file's own format) and the file is not touched again. Guarded by
    /// `myMemoryGuard`, since the object may be shared between threads.
    mutable std::mutex myMemoryGuard;
    QString myReadFailure;
    QByteArray myValuesInMemory;
};
