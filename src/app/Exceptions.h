#pragma once

#include <QString>
#include <QStringList>
#include <exception>
#include <string>
#include <utility>

struct stat;

/// @brief What went wrong in words the user can act on: which file, and the system's reason ("Could not
///        write /x/y.png: Permission denied"). The error report shows them in place of the kind of error;
///        errors that are the program's own fault keep their message out of the report.
struct UserMessage
{
    QString text;
};

/// "Could not <action> <path>: <reason>", e.g. FileFailure(u"write", "/x/y.png", "Permission denied").
UserMessage FileFailure(QStringView action, const QString &path, const QString &reason);

/// The system's words for the error number `error`, as strerror gives them ("No space left on device").
QString SystemReason(int error);

/// Why a file of `status` is not one to read, where it is not: "it is a folder", "it is not a regular
/// file", or LargerThanReason where it holds more than `largestBytes` (-1: no bound); empty for a file to
/// read. A FIFO would wait for a writer that never comes, and a device such as /dev/zero never ends.
QString UnfitFileReason(const struct stat &status, qint64 largestBytes = -1);

/// "it is larger than N MB", for a file past `largestBytes`.
QString LargerThanReason(qint64 largestBytes);

/// Why a file operation failed: the system's words for `error` (errno taken right after the failing call,
/// with errno cleared to 0 just before it) when the call set one, else Qt's description `qtText`.
/// @note Qt describes a write or flush cut short by a full disk as "Unknown error", and a read-only or
///       immutable file by a sentence of its own; errno says what happened in both.
QString FileFailureReason(int error, const QString &qtText);

/// @brief Base of every error the program raises on purpose.
/// @note Carries the call stack of the place where it was made, innermost call first, so that the
///       error report can show where an error came from even after the stack has unwound.
class RuntimeException : public std::exception
{
public:
    explicit RuntimeException(QString message = {});
    /// An error the user can act on: `message` is both the message and what the error report shows.
    explicit RuntimeException(UserMessage message);

    /// The kind's name as the error report shows it after "Error: " (empty for the plain kind).
    virtual QString kindName() const { return {}; }

    const QString &message() const { return myMessage; }
    /// The words for the user, empty for an error that is the program's own fault.
    const QString &userMessage() const { return myUserMessage; }
    /// Call-stack entries, innermost first.
    const QStringList &stack() const { return myStack; }
    const char *what() const noexcept override { return myWhat.c_str(); }

protected:
    /// An error whose call stack (innermost first) is given rather than captured: tests make reports
    /// from a known stack through a class derived for the purpose.
    RuntimeException(QString message, QStringList stack)
        : myMessage(std::move(message)), myStack(std::move(stack)), myWhat(myMessage.toStdString())
    {}
    RuntimeException(UserMessage message, QStringList stack)
        : myMessage(message.text), myUserMessage(std::move(message.text)), myStack(std::move(stack)),
          myWhat(myMessage.toStdString())
    {}

private:
    QString myMessage;
    QString myUserMessage;
    QStringList myStack;
    std::string myWhat;
};

class NilObjectException : public RuntimeException
{
public:
    using RuntimeException::RuntimeException;
    QString kindName() const override { return QStringLiteral("Nil Object Exception"); }
};

class OutOfBoundsException : public RuntimeException
{
public:
    using RuntimeException::RuntimeException;
    QString kindName() const override { return QStringLiteral("Out of Bounds"); }
};

class TypeMismatchException : public RuntimeException
{
public:
    using RuntimeException::RuntimeException;
    QString kindName() const override { return QStringLiteral("Type Mismatch"); }
};

/// @brief The system refused to write a file: no space, no permission, a folder gone, a file too large, a
///        read-only file system. Not a fault of the program: a save the user asked for tells them what
///        happened in a plain message instead of the error report.
class FileWriteException : public RuntimeException
{
public:
    /// `reason` is the system's words for what went wrong (see FileFailureReason).
    FileWriteException(QString path, QString reason);

    /// The file that was to be written, as it was given.
    const QString &path() const { return myPath; }
    const QString &reason() const { return myReason; }

private:
    QString myPath;
    QString myReason;
};

/// Captures the current call stack, innermost first, skipping `skip` frames of the capture itself.
QStringList CaptureCallStack(int skip = 1);
