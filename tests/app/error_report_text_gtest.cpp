#include "app/ErrorReport.h"
#include "app/Exceptions.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// An error of kind `Kind` with a known call stack, innermost entry first.
template <class Kind> class WithStack : public Kind
{
public:
    explicit WithStack(QStringList stack, QString message = {}) : Kind(std::move(message), std::move(stack)) {}
};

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

TEST(ErrorReportText, NamesTheKindAndListsTheStackLastEntryFirst)
{
    const QStringList abc{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    EXPECT_EQ(ErrorReportText(WithStack<OutOfBoundsException>(abc)),
              QStringLiteral("Error: Out of Bounds\nC***B***A***"));
    EXPECT_EQ(ErrorReportText(WithStack<NilObjectException>({QStringLiteral("f")}, QStringLiteral("secret"))),
              QStringLiteral("Error: Nil Object Exception\nf***"));
    EXPECT_EQ(ErrorReportText(WithStack<TypeMismatchException>({})), QStringLiteral("Error: Type Mismatch\n"));
    EXPECT_EQ(ErrorReportText(WithStack<RuntimeException>(abc)), QStringLiteral("Error: \nC***B***A***"));
    EXPECT_EQ(ErrorReportText(LaterOutOfBounds()), QStringLiteral("Error: Out of Bounds\ninner***"));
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
        const qsizetype mainAt = report.indexOf(QStringLiteral("***main***"));
        const qsizetype throwAt = report.indexOf(QStringLiteral("ThrowNilObjectForTheReport"));
        ASSERT_GE(mainAt, 0) << report.toStdString();
        ASSERT_GE(throwAt, 0) << report.toStdString();
        EXPECT_LT(mainAt, throwAt) << report.toStdString();
    }
}
