/*
 * Chains two helpers: Val parses the text, TruncateToInteger makes it an int.
 */
#include "TypedNumber.h"

#include "app/NumberText.h"

int IntFromText(const QString &text)
{
    return TruncateToInteger(Val(text));
}
