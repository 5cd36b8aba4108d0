#pragma once

#include <QString>

/// @brief A number typed into a dialog field as a whole number: read as Val reads it, truncated toward
///        zero, and held at the ends of the int range ("12.9" gives 12, "-3.7" gives -3, "abc" gives 0).
/// @note A number far beyond the int range, however many digits it has, comes out as the int limit of
///       its sign, never as a wrapped-around value; every range check then refuses it.
int IntFromText(const QString &text);
