#pragma once

#include <QString>

/// @brief Reads a typed number the forgiving way the small number dialogs always have: leading blanks
///        are skipped, then an optional sign, digits and one decimal point are read, and the first
///        character of any other kind ends the number. Text that holds no number reads as 0.
/// @note Only ASCII digits and "." count, whatever the user's locale ("1,5" reads as 1; "1e3" as 1).
///       Hundreds of digits can exceed the range of a double: the answer is then an infinity, which
///       callers must not convert to an integer directly (see TruncateToInteger).
/// @code
///   Val(" -3.5px") == -3.5;  Val("12.3.4") == 12.3;  Val("abc") == 0;  Val("") == 0;
/// @endcode
double Val(const QString &text);

/// @brief A number typed into a dialog as an int: truncated toward zero (12.9 gives 12, -12.9 gives -12),
///        held at the ends of the int range, and 0 for NaN.
/// @note A plain static_cast is undefined for a double outside the int range or not finite; every
///       number that comes back from a dialog goes through here before it becomes an integer.
int TruncateToInteger(double value);

/// @brief A number typed into a dialog field as a whole number: TruncateToInteger(Val(text)) ("12.9"
///        gives 12, "-3.7" gives -3, "abc" gives 0). A number far beyond the int range, however many
///        digits it has, comes out as the int limit of its sign, so every range check refuses it.
int IntFromText(const QString &text);
