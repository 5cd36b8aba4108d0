/*
 * Writes a page layout and printer name as lines of text and reads them back strictly. Reading
 * goes from lines to a map of entries, then through small parsers that each give nothing for a bad
 * value, and one bad value refuses the whole text. The members are assigned only after everything
 * has parsed, so a refused text leaves the old setup intact. Writer and reader share the header,
 * the unit table and the number format, and must be changed together.
 */
#include "PrinterSetup.h"

#include <QLocale>
#include <QMap>
#include <QPageSize>
#include <QUrl>

#include <array>
#include <cmath>

namespace {

// Compared as a whole line, so a text whose header differs in any character is refused.
const QString kHeader = QStringLiteral("QuendrelPageSetup 1");

// Larger than any real sheet in any unit; keeps a hand-edited number from making a page of no use.
constexpr double kLargestSide = 100000;

// clang-format off
constexpr std::array<std::pair<QPageLayout::Unit, const char *>, 6> kUnitNames = {{
    {QPageLayout::Millimeter, "mm"},
    {QPageLayout::Point,      "pt"},
    {QPageLayout::Inch,       "in"},
    {QPageLayout::Pica,       "pica"},
    {QPageLayout::Didot,      "didot"},
    {QPageLayout::Cicero,     "cicero"},
}};
// clang-format on

QString Number(double value)
{
    // The shortest digits that read back as the same double: 12.5 is written as "12.5", and
    // repeated saving does not make a value drift.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> ParseNumber(const QString &text, double largest)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0 || value > largest)
        return std::nullopt;
    return value;
}

std::optional<QPageLayout::Unit> ParseUnit(const QString &text)
{
    for (const auto &[unit, name] : kUnitNames)
        if (text == QLatin1String(name))
            return unit;
    return std::nullopt;
}

QString UnitName(QPageLayout::Unit unit)
{
    for (const auto &[candidate, name] : kUnitNames)
        if (candidate == unit)
            return QLatin1String(name);
    // Not reached for the units of QPageLayout, which are all in the table.
    return QStringLiteral("pt");
}

// Custom is skipped because it has no size of its own; such a page is described by the "custom"
// entry instead.
std::optional<QPageSize::PageSizeId> ParsePageId(const QString &key)
{
    for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
        const auto pageId = static_cast<QPageSize::PageSizeId>(id);
        if (pageId != QPageSize::Custom && QPageSize::key(pageId) == key)
            return pageId;
    }
    return std::nullopt;
}

std::optional<QPageSize> ParseCustomSize(const QString &text, QPageLayout::Unit unit)
{
    const QStringList sides = text.split(u'x');
    if (sides.size() != 2)
        return std::nullopt;
    const auto width = ParseNumber(sides[0], kLargestSide);
    const auto height = ParseNumber(sides[1], kLargestSide);
    // ParseNumber lets 0 through for the sake of margins, so a side of 0 has to be refused here.
    if (!width || !height || *width <= 0 || *height <= 0)
        return std::nullopt;
    // The cast relies on both unit enumerations having the same values. ExactMatch keeps a size
    // that is merely close to a standard one from being replaced by it.
    QPageSize size(QSizeF(*width, *height), static_cast<QPageSize::Unit>(unit), QString(), QPageSize::ExactMatch);
    if (!size.isValid())
        return std::nullopt;
    return size;
}

// The order is left, top, right, bottom, as the QMarginsF constructor takes them. Margins of 0 are
// valid.
std::optional<QMarginsF> ParseMargins(const QString &text)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != 4)
        return std::nullopt;
    std::array<double, 4> values{};
    for (int i = 0; i < 4; ++i) {
        const auto value = ParseNumber(parts[i], kLargestSide);
        if (!value)
            return std::nullopt;
        values[i] = *value;
    }
    return QMarginsF(values[0], values[1], values[2], values[3]);
}

bool SameMargins(const QMarginsF &a, const QMarginsF &b)
{
    // qFuzzyCompare is relative and does not work against 0, a common margin; adding 1 to both
    // sides moves the comparison away from it.
    return qFuzzyCompare(1 + a.left(), 1 + b.left()) && qFuzzyCompare(1 + a.top(), 1 + b.top()) &&
           qFuzzyCompare(1 + a.right(), 1 + b.right()) && qFuzzyCompare(1 + a.bottom(), 1 + b.bottom());
}

/// The page layout of the given entries, which name all four layout keys or none of them.
std::optional<std::optional<QPageLayout>> ParseLayout(const QMap<QString, QString> &entries)
{
    const bool hasPage = entries.contains(QStringLiteral("page"));
    const bool hasCustom = entries.contains(QStringLiteral("custom"));
    const int layoutKeys = int(hasPage) + int(hasCustom) + int(entries.contains(QStringLiteral("units"))) +
                           int(entries.contains(QStringLiteral("orientation"))) +
                           int(entries.contains(QStringLiteral("margins")));
    // No layout entries is a valid text: the outer optional is filled and the inner one empty. A
    // plain nullopt would mean a text that does not parse.
    if (layoutKeys == 0)
        return std::optional<QPageLayout>();
    // The count alone is not enough: page, custom, units and orientation also make 4 but lack the
    // margins. Exactly one of page and custom must be there.
    if (layoutKeys != 4 || hasPage == hasCustom)
        return std::nullopt;

    const auto unit = ParseUnit(entries.value(QStringLiteral("units")));
    if (!unit)
        return std::nullopt;
    std::optional<QPageSize> size;
    if (hasPage) {
        if (const auto id = ParsePageId(entries.value(QStringLiteral("page"))))
            size = QPageSize(*id);
    } else {
        size = ParseCustomSize(entries.value(QStringLiteral("custom")), *unit);
    }
    if (!size)
        return std::nullopt;
    const QString orientationText = entries.value(QStringLiteral("orientation"));
    if (orientationText != QLatin1String("portrait") && orientationText != QLatin1String("landscape"))
        return std::nullopt;
    const auto orientation =
        orientationText == QLatin1String("portrait") ? QPageLayout::Portrait : QPageLayout::Landscape;
    const auto margins = ParseMargins(entries.value(QStringLiteral("margins")));
    if (!margins)
        return std::nullopt;

    // The minimum margins are zero, so no printer's limits alter the values read. On A4 in mm,
    // left and right margins of 110 add up to 220, more than the width of 210, and are refused
    // below.
    QPageLayout layout(*size, orientation, *margins, *unit, QMarginsF());
    // Margins that leave no room for the picture, or that the layout had to change, are no setup.
    if (!layout.isValid() || !SameMargins(layout.margins(), *margins) || layout.paintRect().isEmpty())
        return std::nullopt;
    return std::optional<QPageLayout>(layout);
}

} // namespace

QString PrinterSetup::SetupString() const
{
    QStringList lines{kHeader};
    // An empty name gets no line, since the reader refuses an empty printer value. Encoding also
    // turns a line break in a name into %0A, so it cannot split the line.
    if (!myPrinterName.isEmpty())
        lines << QStringLiteral("printer=") + QString::fromLatin1(QUrl::toPercentEncoding(myPrinterName));
    if (myPageLayout) {
        const QPageLayout &layout = *myPageLayout;
        const QPageSize size = layout.pageSize();
        if (size.id() != QPageSize::Custom) {
            lines << QStringLiteral("page=") + QPageSize::key(size.id());
        } else {
            // The sides are given in the layout's own units because the reader interprets them by
            // the "units" line.
            const QSizeF sides = size.size(static_cast<QPageSize::Unit>(layout.units()));
            lines << QStringLiteral("custom=%1x%2").arg(Number(sides.width()), Number(sides.height()));
        }
        lines << QStringLiteral("units=") + UnitName(layout.units());
        lines << QStringLiteral("orientation=") + (layout.orientation() == QPageLayout::Portrait
                                                       ? QStringLiteral("portrait")
                                                       : QStringLiteral("landscape"));
        const QMarginsF margins = layout.margins();
        lines << QStringLiteral("margins=%1,%2,%3,%4")
                     .arg(Number(margins.left()), Number(margins.top()), Number(margins.right()),
                          Number(margins.bottom()));
    }
    // No line break follows the last line: the reader would see an empty line without "=" and
    // refuse the text.
    return lines.join(u'\n');
}

bool PrinterSetup::setSetupString(const QString &text)
{
    QStringList lines = text.split(u'\n');
    // split gives at least one string even for an empty text, so there is a first line to take.
    if (lines.takeFirst() != kHeader)
        return false;
    static const QStringList keys{QStringLiteral("printer"), QStringLiteral("page"),        QStringLiteral("custom"),
                                  QStringLiteral("units"),   QStringLiteral("orientation"), QStringLiteral("margins")};
    QMap<QString, QString> entries;
    for (const QString &line : lines) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            return false;
        const QString key = line.left(equals);
        // Refusing a repeated key matters because the map would otherwise silently keep the last
        // value.
        if (!keys.contains(key) || entries.contains(key))
            return false;
        entries.insert(key, line.mid(equals + 1));
    }

    QString printerName;
    if (entries.contains(QStringLiteral("printer"))) {
        const QString encoded = entries.value(QStringLiteral("printer"));
        printerName = QString::fromUtf8(QByteArray::fromPercentEncoding(encoded.toLatin1()));
        // Only the exact form that SetupString writes is accepted: "Office%20Laser" encodes back
        // to itself, while "Office Laser" with a plain space does not.
        if (printerName.isEmpty() || QString::fromLatin1(QUrl::toPercentEncoding(printerName)) != encoded)
            return false;
    }
    const auto layout = ParseLayout(entries);
    if (!layout)
        return false;
    // The text replaces the whole setup: without a printer line the name is cleared, and without
    // layout entries the layout is.
    myPrinterName = printerName;
    myPageLayout = *layout;
    return true;
}
