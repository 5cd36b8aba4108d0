#pragma once

#include <QString>
#include <QStringList>
#include <exception>
#include <string>
#include <utility>

/// @brief Base of every error the program raises on purpose.
/// @note Carries the call stack of the place where it was made, innermost call first, so that the
///       error report can show where an error came from even after the stack has unwound.
class RuntimeException : public std::exception
{
public:
    explicit RuntimeException(QString message = {});

    /// The kind's name as the error report shows it after "Error: " (empty for the plain kind).
    virtual QString kindName() const { return {}; }

    const QString &message() const { return myMessage; }
    /// Call-stack entries, innermost first.
    const QStringList &stack() const { return myStack; }
    const char *what() const noexcept override { return myWhat.c_str(); }

protected:
    /// An error whose call stack (innermost first) is given rather than captured: tests make reports
    /// from a known stack through a class derived for the purpose.
    RuntimeException(QString message, QStringList stack)
        : myMessage(std::move(message)), myStack(std::move(stack)), myWhat(myMessage.toStdString())
    {}

private:
    QString myMessage;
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

/// Captures the current call stack, innermost first, skipping `skip` frames of the capture itself.
QStringList CaptureCallStack(int skip = 1);
