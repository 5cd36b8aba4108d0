#include "ErrorReport.h"

#include "Exceptions.h"

QString ErrorReportText(const std::exception &error)
{
    QString report = QStringLiteral("Error: ");
    const auto *ours = dynamic_cast<const RuntimeException *>(&error);
    // An error the user can act on says what went wrong; any other names only its kind.
    if (ours)
        report += ours->userMessage().isEmpty() ? ours->kindName() : ours->userMessage();
    report += u'\n';
    if (ours) {
        // The stack is listed innermost first; taken last entry first, the report reads from the
        // outermost call down to the place of the error.
        const QStringList &stack = ours->stack();
        for (auto entry = stack.crbegin(); entry != stack.crend(); ++entry)
            report += *entry + QStringLiteral("***");
    }
    return report;
}
