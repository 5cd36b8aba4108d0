#pragma once

#include <QString>

#include <exception>

/// The report of an error that nothing caught: "Error: " and the kind of error, a line end, then the
/// call-stack entries from the outermost call to the place of the error, each followed by "***".
/// An error the user can act on puts its message in place of the kind ("Error: Could not write /x/y.png:
/// Permission denied"). Errors that are not ours have no kind and no stack.
QString ErrorReportText(const std::exception &error);
