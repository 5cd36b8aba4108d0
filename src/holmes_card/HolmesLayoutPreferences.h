#pragma once

#include "HolmesLayoutRules.h"

#include <QRgb>
#include <QString>

#include <optional>

class iniClass;

/// @brief The layout editor's section "HolmesLayout" of the preference file: the state of its controls
///        as thirteen keys, written after "Set and Close" and read when the editor opens.
/// @note The file is 8-bit text. A typed text is stored as its UTF-8 bytes, so that it comes back in any
///       language; a stored value that is not UTF-8 (written by an older build) is read as Latin-1.

/// The section's name.
inline const QString kHolmesLayoutSection = QStringLiteral("HolmesLayout");

/// Writes the thirteen keys in their fixed order, "ColorChangeType" last, so that a save that stops
/// half way leaves a section the reader ignores.
/// @throws as iniClass::SetPreference.
void SaveHolmesLayout(iniClass &ini, const LayoutEditorState &controls);

/// The saved layout, or nothing when the section has no "ColorChangeType" value. A missing key gives an
/// empty size text, black or an unticked box; a colour-change kind outside 0 to 1 gives 0.
/// @throws as iniClass::GetPreference.
std::optional<LayoutEditorState> LoadHolmesLayout(const iniClass &ini);

/// A typed text as it may stand in a value: without "=", "[", "]" and line ends, which would let a
/// search for one entry find another inside this value or break the line.
QString CleanTypedText(QString text);

/// The text form of a colour, "&h" and six hexadecimal digits of red, green and blue.
QString ColorText(QRgb color);
/// A colour read back from ColorText's form; black when the text is not such a form.
QRgb ColorFromText(const QString &text);
/// "True" or "False".
QString BoolText(bool value);
/// True for "True" in any letter case; false for anything else.
bool BoolFromText(const QString &text);

/// The value handed to the preference file for a typed text: its UTF-8 bytes, one character each.
QString StoredTypedText(const QString &typed);
/// A typed text back from the bytes of its stored value: UTF-8 when they are, Latin-1 otherwise.
QString TypedTextFromStored(const QString &stored);
