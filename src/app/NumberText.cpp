/*
 * Turns typed text into a double or an int, giving 0 when the text holds no number. IntFromText
 * passes what Val reads to TruncateToInteger, so an infinity from too many digits is clamped
 * before it can reach a cast. Nothing is kept between calls.
 */
#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Narrower than QChar::isDigit, which also accepts the digits of other scripts; Val's cast to char
// relies on that.
bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

double Val(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;

    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }

    std::string number;
    // Tells overflow from underflow, which from_chars reports with the same error: 1 followed by
    // 400 zeros has a nonzero digit before the point and becomes infinity, while 0.00...1 with 400
    // zeros has none and becomes 0.
    bool significantWholeDigit = false;
    bool pointSeen = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (IsAsciiDigit(c)) {
            significantWholeDigit = significantWholeDigit || (!pointSeen && c != QLatin1Char('0'));
            number += static_cast<char>(c.unicode());
        } else if (c == QLatin1Char('.') && !pointSeen) {
            pointSeen = true;
            number += '.';
        } else {
            break;
        }
    }
    // A lone sign or point ends here; "5." and ".5" go on and read as 5 and 0.5.
    if (number.empty() || number == ".")
        return 0;

    // from_chars rather than strtod: the application sets the user's locale, which can make strtod
    // expect a decimal comma.
    double magnitude = 0;
    const std::from_chars_result read = std::from_chars(number.data(), number.data() + number.size(), magnitude);
    if (read.ec == std::errc::result_out_of_range)
        magnitude = significantWholeDigit ? std::numeric_limits<double>::infinity() : 0.0;
    // Adding 0.0 turns a negative zero ("-0") into a plain 0, so that it never shows as "-0".
    return (negative ? -magnitude : magnitude) + 0.0;
}

int TruncateToInteger(double value)
{
    if (std::isnan(value))
        return 0;
    // A double holds both int limits exactly, so 2147483647.5 stops here and the final cast sees
    // only values that fit.
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

int IntFromText(const QString &text)
{
    return TruncateToInteger(Val(text));
}
