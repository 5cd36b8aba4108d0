/*
 * Forms the output names of a batch run and keeps them apart: BatchOutputName makes a name from
 * the counter or the source item, and BatchNameRegister::Take numbers it if the run has given it
 * before.
 */
#include "BatchOutputName.h"

namespace {

QString SourceStem(const QString &sourceName)
{
    // "TripLeft.old.png" gives "Trip"; "left.png" gives an empty stem, so its output is plain
    // "Converted" with the extension.
    QString stem = sourceName.section(u'.', 0, 0);
    if (stem.size() >= 4 && stem.right(4).toUpper() == QLatin1String("LEFT"))
        stem.chop(4);
    return stem;
}

} // namespace

QString BatchOutputName(const BatchNaming &naming, int counter, const QString &sourceName)
{
    const QString stem = naming.sequential ? QStringLiteral("New Image %1").arg(counter, 5, 10, QLatin1Char('0'))
                                           : SourceStem(sourceName) + QStringLiteral("Converted");
    return stem + (naming.jpeg ? QStringLiteral(".jpg") : QStringLiteral(".png"));
}

QString BatchNameRegister::Take(const QString &name)
{
    const int dot = name.lastIndexOf(u'.');
    const QString base = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    QString candidate = name;
    // Each try starts again from the unnumbered base, so a third "Trip.png" becomes "Trip 3.png",
    // not "Trip 2 2.png".
    for (int number = 2; myTaken.contains(candidate.toLower()); ++number)
        candidate = QStringLiteral("%1 %2%3").arg(base).arg(number).arg(extension);
    myTaken.insert(candidate.toLower());
    return candidate;
}
