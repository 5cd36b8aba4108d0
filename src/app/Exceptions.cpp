#include "Exceptions.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace {

// backtrace_symbols gives "binary(mangled+0x12) [0xaddr]"; the demangled function name is what a
// reader of the report wants, the binary and address only when no name is known.
QString FrameName(const char *symbol)
{
    const QString text = QString::fromLocal8Bit(symbol);
    const qsizetype open = text.indexOf(u'(');
    const qsizetype plus = text.indexOf(u'+', open);
    if (open < 0 || plus <= open + 1)
        return text;
    const QByteArray mangled = text.mid(open + 1, plus - open - 1).toLocal8Bit();
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> demangled(
        abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status), std::free);
    if (status == 0 && demangled)
        return QString::fromLocal8Bit(demangled.get());
    return QString::fromLocal8Bit(mangled);
}

} // namespace

QStringList CaptureCallStack(int skip)
{
    void *frames[64];
    const int count = backtrace(frames, 64);
    std::unique_ptr<char *, void (*)(void *)> symbols(backtrace_symbols(frames, count), std::free);
    QStringList stack;
    if (!symbols)
        return stack;
    for (int i = skip; i < count; ++i)
        stack << FrameName(symbols.get()[i]);
    return stack;
}

RuntimeException::RuntimeException(QString message)
    : myMessage(std::move(message)), myStack(CaptureCallStack(2)), myWhat(myMessage.toStdString())
{}
