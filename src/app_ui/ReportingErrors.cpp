#include "ReportingErrors.h"

#include "app/Exceptions.h"
#include "frmError.h"

#include <QScopedValueRollback>
#include <QtGlobal>

#include <exception>

namespace {

bool gReportShown = false;

} // namespace

void ReportCaughtError() noexcept
{
    // An error met while a report is up is not shown over it: a paint handler that fails at every paint,
    // repainted under the report's window, would stack reports without end. It goes to the log instead.
    if (gReportShown) {
        try {
            try {
                throw;
            } catch (const std::exception &error) {
                qWarning("An error while an error report was shown: %s", error.what());
            } catch (...) {
                qWarning("An unknown error while an error report was shown.");
            }
        } catch (...) {
            // The log itself failed (memory ran out): the error is let go.
        }
        return;
    }
    const QScopedValueRollback shown(gReportShown, true);
    try {
        throw;
    } catch (const std::exception &error) {
        ShowErrorReport(error);
    } catch (...) {
        try {
            ShowErrorReport(RuntimeException(QStringLiteral("Unknown error")));
        } catch (...) {
            // Making the report's own error failed (memory ran out): nothing is left to show it with.
        }
    }
}
