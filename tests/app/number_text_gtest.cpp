/*
 * Pins down how typed text becomes a number. Val reads the number at the start of a text as a
 * double, TruncateToInteger brings a double into the int range, and IntFromText goes from text to
 * int under the same limits. Text that does not begin with a number gives 0 rather than an error.
 */
#include "app/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct ValCase
{
    const char *text;
    double value;
};

// The number ends at the first character that cannot continue it: a second point in "12.3.4"
// leaves 12.3, and "1e3" gives 1 because exponents are not read. Spaces may come before the sign
// but not after it, so "- 5" gives 0.
TEST(NumberText, ReadsSignDigitsAndOnePointAndStopsAtAnythingElse)
{
    // clang-format off
    const ValCase cases[] = {
        {"30",        30},    {"-40",      -40},   {"+7",      7},
        {"7.9",       7.9},   {"-3.5",     -3.5},  {".5",      0.5},
        {"-.25",      -0.25}, {"5.",       5},     {"  45",    45},
        {"\t12",      12},    {" 45 ",     45},    {"12.3.4",  12.3},
        {"1,5",       1},     {"1e3",      1},     {"12px",    12},
        {"0x10",      0},     {"- 5",      0},     {"--5",     0},
        {"+-5",       0},     {"abc",      0},     {"",        0},
        {"   ",       0},     {".",        0},     {"-",       0},
        {"007",       7},     {"370",      370},
    };
    // clang-format on
    for (const ValCase &c : cases)
        EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(c.text)), c.value) << "text: \"" << c.text << "\"";
}

TEST(NumberText, NegativeZeroReadsAsPlainZero)
{
    // A table row could not catch this, because -0.0 compares equal to 0.0; only the sign bit
    // tells them apart.
    EXPECT_FALSE(std::signbit(Val(QStringLiteral("-0"))));
    EXPECT_FALSE(std::signbit(Val(QStringLiteral("-"))));
}

// QChar::isDigit() is true for both characters, so digits must be recognised as 0 to 9 and not by
// that call.
TEST(NumberText, DigitsFromOtherScriptsEndTheNumber)
{
    // Arabic-Indic three, a full-width five.
    EXPECT_EQ(Val(QStringLiteral("1\u0663")), 1);
    EXPECT_EQ(Val(QStringLiteral("\uFF15")), 0);
}

TEST(NumberText, TooManyDigitsGiveInfinityAndTinyFractionsZero)
{
    // 400 nines are about 1e400, beyond the largest double of about 1.8e308.
    const QString huge = QString(400, QLatin1Char('9'));
    EXPECT_EQ(Val(huge), std::numeric_limits<double>::infinity());
    EXPECT_EQ(Val(QLatin1Char('-') + huge), -std::numeric_limits<double>::infinity());
    // The value is 1e-401, below the smallest positive double of about 4.9e-324.
    EXPECT_EQ(Val(QStringLiteral("0.") + QString(400, QLatin1Char('0')) + QLatin1Char('1')), 0);
}

// Converting a double outside the int range is undefined in C++, so the limits have to be applied
// before the cast. 2147483647.9 still truncates to the largest int, while -2147483649.5 would land
// one below the smallest and is held there. NaN fits neither side and gives 0.
TEST(NumberText, TruncateToIntegerCutsTowardZeroAndStaysInRange)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // clang-format off
    const struct { double value; int expected; } cases[] = {
        {12.9, 12},   {-12.9, -12},  {-3.5, -3},  {30, 30},  {0.99, 0},  {-0.99, 0},
        {2147483647.0, kMax},  {2147483647.9, kMax},  {1e300, kMax},  {kInf, kMax},
        {-2147483648.0, kMin}, {-2147483649.5, kMin}, {-1e300, kMin}, {-kInf, kMin},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    // clang-format on
    for (const auto &c : cases)
        EXPECT_EQ(TruncateToInteger(c.value), c.expected) << "value: " << c.value;
}

TEST(NumberText, ATypedHugeNumberBecomesTheLargestInteger)
{
    // Here Val returns infinity; the next text gives a finite double that is merely too large for
    // an int.
    EXPECT_EQ(TruncateToInteger(Val(QString(400, QLatin1Char('9')))), std::numeric_limits<int>::max());
    EXPECT_EQ(TruncateToInteger(Val(QStringLiteral("-99999999999"))), std::numeric_limits<int>::min());
}

TEST(NumberText, ATypedNumberIsTruncatedTowardZeroAndHeldAtTheIntRange)
{
    const struct
    {
        // "2147483648" is the smallest positive whole number that no longer fits, one above the
        // largest int.
        const char *text;
        int value;
    } cases[] = {
        {"12.9", 12},
        {"", 0},
        {"abc", 0},
        {"-3.7", -3},
        {"432.9", 432},
        {"12abc", 12},
        {" 72", 72},
        {"1234567890123456789012345", std::numeric_limits<int>::max()},
        {"-1234567890123456789012345", std::numeric_limits<int>::min()},
        {"2147483648", std::numeric_limits<int>::max()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IntFromText(QString::fromLatin1(c.text)), c.value) << c.text;
}

} // namespace
