#pragma once

#include <QSet>
#include <QString>

/// @brief How every batch run names its output files.
struct BatchNaming
{
    /// "New Image 00001" style; otherwise named after the source item.
    bool sequential = true;
    /// ".jpg" (JPEG); otherwise ".png" (PNG).
    bool jpeg = false;
};

/// The output name of one file: "New Image " and `counter` in at least five digits, or the source
/// name up to its first "." without a trailing "LEFT" (any letter case) and with "Converted"; then
/// ".jpg" or ".png".
QString BatchOutputName(const BatchNaming &naming, int counter, const QString &sourceName);

/// @brief The names one run has given, so that two of its items never write the same file: a later
///        item whose name was taken gets " 2" (then " 3" ...) before its extension. Letter case does
///        not tell names apart, as it does not on every file system.
class BatchNameRegister
{
public:
    /// `name`, or the first free numbered form of it; the result counts as taken from now on.
    QString Take(const QString &name);

private:
    QSet<QString> myTaken;
};
