/*
 * Pins down the text of error reports and of file failure messages. A report is "Error: " with the
 * kind or the user's message, a line break, then the stack from outermost to innermost, each entry
 * followed by "***". Some tests hand in a known stack through WithStack, so the whole text can be
 * compared; others really throw and check the order of entries in the captured stack. CMessages
 * fixes the language where system messages are compared word for word.
 */
#include "app/ErrorReport.h"
#include "app/Exceptions.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <stdexcept>
#include <string>

namespace {

// An error of kind `Kind` with a known call stack, innermost entry first.
template <class Kind> class WithStack : public Kind
{
public:
    // A plain QString is the internal message, which the report leaves out; the UserMessage
    // overload below carries text that the report shows.
    explicit WithStack(QStringList stack, QString message = {}) : Kind(std::move(message), std::move(stack)) {}
    WithStack(QStringList stack, UserMessage message) : Kind(std::move(message), std::move(stack)) {}
};

// The system's messages in the C locale, whatever the machine's language, while it lives.
class CMessages
{
public:
    // setlocale with a null pointer just asks for the current locale. The answer is copied into a
    // std::string because the next setlocale call may overwrite the buffer it points to.
    CMessages() : myOld(std::setlocale(LC_MESSAGES, nullptr)) { std::setlocale(LC_MESSAGES, "C"); }
    ~CMessages() { std::setlocale(LC_MESSAGES, myOld.c_str()); }
    // A copy would restore the locale a second time, possibly while the original still needs the C
    // locale.
    CMessages(const CMessages &) = delete;
    CMessages &operator=(const CMessages &) = delete;

private:
    std::string myOld;
};

// A class derived from a known kind, used to check that the report names it by its base.
class LaterOutOfBounds : public OutOfBoundsException
{
public:
    LaterOutOfBounds() : OutOfBoundsException(QString(), {QStringLiteral("inner")}) {}
};

} // namespace

// Outside any anonymous namespace and not inlined, so that the captured stack can name it.
[[gnu::noinline]] void ThrowNilObjectForTheReport()
{
    throw NilObjectException(QStringLiteral("not in the report"));
}

// The error carries a UserMessage and a captured stack together. No file is touched; the path and
// EACCES are just inputs to the message.
[[gnu::noinline]] void ThrowFileFailureForTheReport()
{
    throw RuntimeException(FileFailure(u"write", QStringLiteral("/x/y.png"), SystemReason(EACCES)));
}

TEST(ErrorReportText, NamesTheKindAndListsTheStackLastEntryFirst)
{
    const QStringList abc{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    // The stack goes in innermost first as A, B, C and is printed reversed as C, B, A.
    EXPECT_EQ(ErrorReportText(WithStack<OutOfBoundsException>(abc)),
              QStringLiteral("Error: Out of Bounds\nC***B***A***"));
    EXPECT_EQ(ErrorReportText(WithStack<NilObjectException>({QStringLiteral("f")}, QStringLiteral("secret"))),
              QStringLiteral("Error: Nil Object Exception\nf***"));
    // With no stack entries the line break stays and nothing follows it.
    EXPECT_EQ(ErrorReportText(WithStack<TypeMismatchException>({})), QStringLiteral("Error: Type Mismatch\n"));
    // A bare RuntimeException has no kind to name, so the space after the colon is followed
    // directly by the line break.
    EXPECT_EQ(ErrorReportText(WithStack<RuntimeException>(abc)), QStringLiteral("Error: \nC***B***A***"));
    EXPECT_EQ(ErrorReportText(LaterOutOfBounds()), QStringLiteral("Error: Out of Bounds\ninner***"));
    // A standard exception gives neither its what() text nor a stack.
    EXPECT_EQ(ErrorReportText(std::runtime_error("not ours")), QStringLiteral("Error: \n"));
}

TEST(ErrorReportText, ACapturedStackReadsFromTheOutermostCallToTheError)
{
    try {
        ThrowNilObjectForTheReport();
        FAIL() << "nothing thrown";
    } catch (const NilObjectException &error) {
        const QString report = ErrorReportText(error);
        EXPECT_TRUE(report.startsWith(QStringLiteral("Error: Nil Object Exception\n")));
        EXPECT_TRUE(report.endsWith(QStringLiteral("***")));
        EXPECT_FALSE(report.contains(QStringLiteral("not in the report")));
        // The marks on both sides match main as a whole entry and require another entry before it.
        const qsizetype mainAt = report.indexOf(QStringLiteral("***main***"));
        const qsizetype throwAt = report.indexOf(QStringLiteral("ThrowNilObjectForTheReport"));
        // indexOf gives -1 when nothing is found. Without this check a missing main would still
        // pass the order comparison below.
        ASSERT_GE(mainAt, 0) << report.toStdString();
        ASSERT_GE(throwAt, 0) << report.toStdString();
        EXPECT_LT(mainAt, throwAt) << report.toStdString();
    }
}

TEST(ErrorReportText, AnErrorTheUserCanActOnSaysWhatWentWrongInPlaceOfTheKind)
{
    const QStringList abc{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    const UserMessage full{QStringLiteral("Could not write /x/y.png: No space left on device")};
    // The user's message takes the place of the kind, while the stack line keeps its form.
    EXPECT_EQ(ErrorReportText(WithStack<RuntimeException>(abc, full)),
              QStringLiteral("Error: Could not write /x/y.png: No space left on device\nC***B***A***"));
    const UserMessage unreadable{QStringLiteral("Could not read /h/Quendrel.ini: Permission denied")};
    EXPECT_EQ(ErrorReportText(WithStack<NilObjectException>({QStringLiteral("f")}, unreadable)),
              QStringLiteral("Error: Could not read /h/Quendrel.ini: Permission denied\nf***"));
    EXPECT_EQ(ErrorReportText(WithStack<OutOfBoundsException>({}, UserMessage{QStringLiteral("Could not read a")})),
              QStringLiteral("Error: Could not read a\n"));
    // An empty message for the user is no message: the kind stays.
    EXPECT_EQ(ErrorReportText(WithStack<TypeMismatchException>({}, UserMessage{})),
              QStringLiteral("Error: Type Mismatch\n"));

    try {
        ThrowFileFailureForTheReport();
        FAIL() << "nothing thrown";
    } catch (const RuntimeException &error) {
        const QString report = ErrorReportText(error);
        // The expected reason is asked from SystemReason rather than spelled out, because this
        // test leaves the machine's language alone.
        EXPECT_TRUE(
            report.startsWith(QStringLiteral("Error: Could not write /x/y.png: %1\n").arg(SystemReason(EACCES))))
            << report.toStdString();
        // An error built from a UserMessage gives that same text as its ordinary message.
        EXPECT_EQ(error.message(), error.userMessage());
        EXPECT_GT(report.indexOf(QStringLiteral("ThrowFileFailureForTheReport")),
                  report.indexOf(QStringLiteral("***main***")))
            << report.toStdString();
        EXPECT_TRUE(report.endsWith(QStringLiteral("***")));
    }
}

TEST(FileFailure, NamesTheFileAndTheSystemsReason)
{
    // Must stay alive for the whole test, since the expected words are the C locale's English
    // ones.
    const CMessages english;
    // clang-format off
    const struct
    {
        int error;
        const char *words;
    } reasons[] = {
        {EACCES, "Permission denied"},
        {ENOENT, "No such file or directory"},
        {ENOTDIR, "Not a directory"},
        {ENOSPC, "No space left on device"},
        {EFBIG, "File too large"},
        {EROFS, "Read-only file system"},
        {EPERM, "Operation not permitted"},
        {EISDIR, "Is a directory"},
    };
    // clang-format on
    for (const auto &reason : reasons) {
        EXPECT_EQ(SystemReason(reason.error), QLatin1String(reason.words));
        // Qt's words for a write cut short say nothing; the error number says what happened.
        EXPECT_EQ(FileFailureReason(reason.error, QStringLiteral("Unknown error")), QLatin1String(reason.words));
    }
    // Without an error number Qt's own words are all there is.
    EXPECT_EQ(FileFailureReason(0, QStringLiteral("Filename refers to a directory")),
              QStringLiteral("Filename refers to a directory"));

    // The verb, the path and the reason are joined as "Could not write", the path, a colon and the
    // reason.
    EXPECT_EQ(FileFailure(u"write", QStringLiteral("/x/y.png"), SystemReason(EACCES)).text,
              QStringLiteral("Could not write /x/y.png: Permission denied"));
    EXPECT_EQ(FileFailure(u"read", QStringLiteral("/p/Quendrel.ini"), SystemReason(EISDIR)).text,
              QStringLiteral("Could not read /p/Quendrel.ini: Is a directory"));
}
