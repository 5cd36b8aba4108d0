/*
 * Turns the state of the layout editor's controls into text values in one section of the
 * preference file, and back again. Saving writes the six size texts, then the colours and options,
 * and the colour-change kind at the end; loading asks for that final key before anything else and
 * gives up when it has no value. Colours, options and typed texts each have a pair of converters,
 * one per direction, so a change to the text form on one side needs the matching change on the
 * other.
 */
#include "HolmesLayoutPreferences.h"

#include "app/NumberText.h"

#include "app/iniClass.h"

#include <QStringDecoder>

#include <array>

namespace {

// These stand in the order of LayoutEditorState::sizes. Saving and loading both pair key i with
// text i, so reordering one of the two arrays would put values under the wrong names.
const std::array<QString, 6> kSizeKeys{QStringLiteral("CardWidth"),    QStringLiteral("CardHeight"),
                                       QStringLiteral("PictureWidth"), QStringLiteral("PictureHeight"),
                                       QStringLiteral("DividerWidth"), QStringLiteral("Resolution")};

QString Read(const iniClass &ini, const QString &key)
{
    // A key that yields nothing leaves this empty, and the converters settle what empty means:
    // black from ColorFromText, false from BoolFromText.
    QString value;
    ini.GetPreference(kHolmesLayoutSection, key, value);
    return value;
}

} // namespace

QString CleanTypedText(QString text)
{
    // Line ends of every kind, as well as the characters that delimit entries and sections.
    static const QString kRefused = QStringLiteral("=[]\r\n\u0085\u2028\u2029");
    text.removeIf([](QChar c) { return kRefused.contains(c); });
    return text;
}

QString ColorText(QRgb color)
{
    // The mask drops the alpha byte and the padding keeps leading zeros, since ColorFromText
    // accepts exactly eight characters: red 0, green 0, blue 5 gives "&h000005", not "&h5".
    return QStringLiteral("&h") + QString::number(color & RGB_MASK, 16).rightJustified(6, QLatin1Char('0')).toUpper();
}

QRgb ColorFromText(const QString &text)
{
    if (!text.startsWith(QStringLiteral("&h"), Qt::CaseInsensitive) || text.size() != 8)
        return qRgb(0, 0, 0);
    bool ok = false;
    const uint value = text.mid(2).toUInt(&ok, 16);
    // The text carries no alpha, so full opacity is put back here; "&hAFAF80" becomes 0xFFAFAF80.
    return ok ? (value | 0xFF000000u) : qRgb(0, 0, 0);
}

QString BoolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool BoolFromText(const QString &text)
{
    return text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
}

QString StoredTypedText(const QString &typed)
{
    // Cleaning works on the typed characters, before they are split into bytes. An "é" is then
    // stored as two characters with the codes C3 and A9.
    return QString::fromLatin1(CleanTypedText(typed).toUtf8());
}

QString TypedTextFromStored(const QString &stored)
{
    const QByteArray bytes = stored.toLatin1();
    // Stateless makes a sequence cut off at the end count as an error instead of being kept for a
    // next call. A lone E9, "é" in Latin-1, therefore fails here and the stored text is returned
    // as it came.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? stored : text;
}

void SaveHolmesLayout(iniClass &ini, const LayoutEditorState &controls)
{
    for (size_t i = 0; i < kSizeKeys.size(); ++i)
        ini.SetPreference(kHolmesLayoutSection, kSizeKeys[i], StoredTypedText(controls.sizes[i]));
    ini.SetPreference(kHolmesLayoutSection, QStringLiteral("BackColor"), ColorText(controls.backColor));
    ini.SetPreference(kHolmesLayoutSection, QStringLiteral("DividerColor"), ColorText(controls.dividerColor));
    ini.SetPreference(kHolmesLayoutSection, QStringLiteral("CardBorder"), BoolText(controls.cardBorder));
    ini.SetPreference(kHolmesLayoutSection, QStringLiteral("PictureBorder"), BoolText(controls.pictureBorder));
    ini.SetPreference(kHolmesLayoutSection, QStringLiteral("ColorChange"), BoolText(controls.colorChange));
    ini.SetPreference(kHolmesLayoutSection, QStringLiteral("RoundedCorners"), BoolText(controls.roundedCorners));
    ini.SetPreference(kHolmesLayoutSection, QStringLiteral("ColorChangeType"),
                      QString::number(controls.colorChangeType));
}

std::optional<LayoutEditorState> LoadHolmesLayout(const iniClass &ini)
{
    QString kind;
    // Only the presence of a value matters at this point; the number itself is read further down.
    if (ini.GetPreference(kHolmesLayoutSection, QStringLiteral("ColorChangeType"), kind) == 0)
        return std::nullopt;
    LayoutEditorState controls;
    for (size_t i = 0; i < kSizeKeys.size(); ++i)
        controls.sizes[i] = TypedTextFromStored(Read(ini, kSizeKeys[i]));
    controls.backColor = ColorFromText(Read(ini, QStringLiteral("BackColor")));
    controls.dividerColor = ColorFromText(Read(ini, QStringLiteral("DividerColor")));
    controls.cardBorder = BoolFromText(Read(ini, QStringLiteral("CardBorder")));
    controls.pictureBorder = BoolFromText(Read(ini, QStringLiteral("PictureBorder")));
    controls.roundedCorners = BoolFromText(Read(ini, QStringLiteral("RoundedCorners")));
    controls.colorChange = BoolFromText(Read(ini, QStringLiteral("ColorChange")));
    const int row = IntFromText(Read(ini, QStringLiteral("ColorChangeType")));
    controls.colorChangeType = row == 1 ? 1 : 0;
    return controls;
}
