/*
 * Makes errors that remember where they were raised, and words the reasons why a file could not be
 * used. The constructors here take the stack as they run, through CaptureCallStack, which has
 * FrameName turn each raw frame into a readable name. FileFailure joins an action, a path and a
 * reason into one sentence, the reason coming from helpers such as SystemReason.
 */
#include "Exceptions.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <sys/stat.h>

namespace {

// backtrace_symbols gives "binary(mangled+0x12) [0xaddr]"; the demangled function name is what a
// reader of the report wants, the binary and address only when no name is known.
QString FrameName(const char *symbol)
{
    const QString text = QString::fromLocal8Bit(symbol);
    const qsizetype open = text.indexOf(u'(');
    const qsizetype plus = text.indexOf(u'+', open);
    // With "app(+0x12)" open is 3 and plus is 4, so there is no name between them and the whole
    // text is kept.
    if (open < 0 || plus <= open + 1)
        return text;
    const QByteArray mangled = text.mid(open + 1, plus - open - 1).toLocal8Bit();
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> demangled(
        abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status), std::free);
    // Plain C names such as main are not mangled, so demangling fails and the name is used as it
    // stands.
    if (status == 0 && demangled)
        return QString::fromLocal8Bit(demangled.get());
    return QString::fromLocal8Bit(mangled);
}

} // namespace

QStringList CaptureCallStack(int skip)
{
    // Of a deeper stack only the innermost 64 frames are kept.
    void *frames[64];
    const int count = backtrace(frames, 64);
    // The strings lie in the same allocation as the array, so only the array is freed.
    std::unique_ptr<char *, void (*)(void *)> symbols(backtrace_symbols(frames, count), std::free);
    QStringList stack;
    if (!symbols)
        return stack;
    // Frame 0 is this function and frame 1 its caller, so the constructors pass 2 to leave
    // themselves out.
    for (int i = skip; i < count; ++i)
        stack << FrameName(symbols.get()[i]);
    return stack;
}

RuntimeException::RuntimeException(QString message)
    : myMessage(std::move(message)), myStack(CaptureCallStack(2)), myWhat(myMessage.toStdString())
{}

// The text is copied before it is moved, which relies on myMessage being declared ahead of
// myUserMessage.
RuntimeException::RuntimeException(UserMessage message)
    : myMessage(message.text), myUserMessage(std::move(message.text)), myStack(CaptureCallStack(2)),
      myWhat(myMessage.toStdString())
{}

// The base is built first, from path and reason still intact; only then are they moved into the
// members.
FileWriteException::FileWriteException(QString path, QString reason)
    : RuntimeException(FileFailure(u"write", path, reason), CaptureCallStack(2)), myPath(std::move(path)),
      myReason(std::move(reason))
{}

UserMessage FileFailure(QStringView action, const QString &path, const QString &reason)
{
    // One arg call fills all three places at once, so a "%2" inside a path is not replaced.
    return {QStringLiteral("Could not %1 %2: %3").arg(action, path, reason)};
}

QString SystemReason(int error)
{
    // The GNU strerror_r gives its own buffer or a static text, not always `buffer`.
    char buffer[256];
    return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}

QString UnfitFileReason(const struct stat &status, qint64 largestBytes)
{
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("it is a folder");
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("it is not a regular file");
    // A file of exactly largestBytes still passes.
    if (largestBytes >= 0 && status.st_size > largestBytes)
        return LargerThanReason(largestBytes);
    return {};
}

QString LargerThanReason(qint64 largestBytes)
{
    // The division rounds down: 1572864 bytes reads as 1 MB.
    return QStringLiteral("it is larger than %1 MB").arg(largestBytes / (1024 * 1024));
}

QString FileFailureReason(int error, const QString &qtText)
{
    return error != 0 ? SystemReason(error) : qtText;
}
