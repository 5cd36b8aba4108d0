/*
 * Saves layout editor states through an iniClass on a temporary file, loads them back, and
 * compares both the returned state and the raw bytes on disk. Tests of reading write the file
 * directly and then call LoadHolmesLayout, so the reader is also exercised on text the writer
 * would not produce. The fixture's ini object lives for one test, and a load after a direct write
 * must see the new bytes. The closing test covers the text forms of colours and booleans by
 * themselves.
 */
#include "holmes_card/HolmesLayoutPreferences.h"

#include "app/iniClass.h"
#include "support/UnreadableFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

/// A preference file in a private folder, written and read as bytes.
class LayoutPreferences : public ::testing::Test
{
protected:
    // These members are initialised in declaration order, path from dir and ini from path, so they
    // must not be reordered. The folder is removed last, when dir is destroyed.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Quendrel.ini"));
    iniClass ini{path};

    // Gives an empty array when the file cannot be opened, so a missing file and an empty one look
    // alike here. No text mode is used, which keeps the line ends exact.
    QByteArray Bytes() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Replaces the whole file. The local QFile closes on return, so the bytes are on disk before
    // the next load.
    void Write(const QByteArray &bytes) const
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

} // namespace

TEST_F(LayoutPreferences, TheThirteenKeysAreWrittenInOrderWithColorChangeTypeLast)
{
    const LayoutEditorState saved = ApplyLayoutPreset(LayoutEditorState(), 2);
    SaveHolmesLayout(ini, saved);
    // The order matters to a reader that takes a section without ColorChangeType as an unfinished
    // save: that key has to be written after the other twelve.
    EXPECT_EQ(Bytes(), QByteArray("[HolmesLayout]\rCardWidth=900\rCardHeight=600\rPictureWidth=412\r"
                                  "PictureHeight=479\rDividerWidth=20\rResolution=150\rBackColor=&hAFAF80\r"
                                  "DividerColor=&hAFAF80\rCardBorder=False\rPictureBorder=False\r"
                                  "ColorChange=False\rRoundedCorners=False\rColorChangeType=0\r"));
    const std::optional<LayoutEditorState> loaded = LoadHolmesLayout(ini);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, saved);
}

TEST_F(LayoutPreferences, EveryControlComesBackAsItWasSaved)
{
    LayoutEditorState saved;
    // Sizes are kept as the typed text, not as numbers, so an empty field, letters, a sign and a
    // fraction must all return unchanged.
    saved.sizes = {"432.5", "", "abc", "-3", "0", "150.9"};
    saved.backColor = qRgb(0x12, 0x34, 0x56);
    saved.dividerColor = qRgb(0, 0, 0);
    saved.cardBorder = true;
    saved.roundedCorners = true;
    saved.colorChangeType = 1;
    SaveHolmesLayout(ini, saved);
    EXPECT_EQ(LoadHolmesLayout(ini), saved);

    // Saving twice leaves one line per key, each with the later value.
    saved.sizes[0] = QStringLiteral("500");
    saved.colorChange = true;
    SaveHolmesLayout(ini, saved);
    EXPECT_EQ(LoadHolmesLayout(ini), saved);
    EXPECT_EQ(Bytes().count("CardWidth="), 1);
    // One line end for the section header and one for each of the thirteen keys.
    EXPECT_EQ(Bytes().count("\r"), 14);
}

TEST_F(LayoutPreferences, NothingSavedMeansNoLayout)
{
    EXPECT_FALSE(LoadHolmesLayout(ini)); // no file
    Write("[PageSetup]\rSettings=abc==\r");
    EXPECT_FALSE(LoadHolmesLayout(ini)); // no section
    // A save that stopped before its last key is ignored whole.
    Write("[HolmesLayout]\rCardWidth=900\rCardHeight=600\r");
    EXPECT_FALSE(LoadHolmesLayout(ini));
    // The last key without a value counts as an unfinished save too.
    Write("[HolmesLayout]\rCardWidth=900\rColorChangeType=\r");
    EXPECT_FALSE(LoadHolmesLayout(ini));
}

TEST_F(LayoutPreferences, AHandEditedSectionReadsSafely)
{
    // The fraction is dropped, so "1.7" gives row 1. Values outside the two rows, text, and a
    // number too long for an integer fall back to row 0.
    const struct
    {
        const char *kind;
        int row;
    } cases[] = {{"1", 1}, {"1.7", 1}, {"0", 0}, {"5", 0}, {"-1", 0}, {"x", 0}, {"99999999999999999999", 0}};
    for (const auto &c : cases) {
        // The keys stand in another order than the writer's and some are absent, so the reader has
        // to find them by name. ColorChangeType only has to be present, not last.
        Write(QByteArray("[HolmesLayout]\rRoundedCorners=true\rColorChangeType=") + c.kind +
              "\rBackColor=&hFF0000\rCardWidth=5\rDividerColor=junk\r");
        const std::optional<LayoutEditorState> loaded = LoadHolmesLayout(ini);
        ASSERT_TRUE(loaded) << c.kind;
        EXPECT_EQ(loaded->colorChangeType, c.row) << c.kind;
        EXPECT_EQ(loaded->sizes[0], QStringLiteral("5"));
        // A missing size key empties its field.
        EXPECT_EQ(loaded->sizes[1], QString());
        EXPECT_EQ(loaded->backColor, qRgb(255, 0, 0));
        // A colour that cannot be parsed becomes black, and an absent border key below reads as
        // false.
        EXPECT_EQ(loaded->dividerColor, qRgb(0, 0, 0));
        EXPECT_TRUE(loaded->roundedCorners);
        EXPECT_FALSE(loaded->cardBorder);
    }
}

TEST_F(LayoutPreferences, AHandEditedSectionWithLfOrCrlfLineEndsIsRead)
{
    // The writer ends lines with a lone CR; these are the two other common line ends. The hex form
    // in the failure message makes them visible.
    for (const char *end : {"\n", "\r\n"}) {
        Write(QByteArray("[HolmesLayout]") + end + "CardWidth=900" + end + "RoundedCorners=True" + end +
              "ColorChangeType=1" + end);
        const std::optional<LayoutEditorState> loaded = LoadHolmesLayout(ini);
        ASSERT_TRUE(loaded) << QByteArray(end).toHex().constData();
        EXPECT_EQ(loaded->sizes[0], QStringLiteral("900"));
        EXPECT_TRUE(loaded->roundedCorners);
        EXPECT_EQ(loaded->colorChangeType, 1);
    }
}

// The editor reads back what it saved when it opens again, so a run whose file cannot be read still
// shows the layout last set in that run.
TEST_F(LayoutPreferences, AFileThatCannotBeReadKeepsTheLayoutForTheRunAndIsLeftAlone)
{
    LayoutEditorState saved = ApplyLayoutPreset(LayoutEditorState(), 2);
    // Preset 2 leaves the border off and the popup on row 0, so these two values show that the
    // whole state is remembered, not just the preset.
    saved.cardBorder = true;
    saved.colorChangeType = 1;
    for (const UnreadableFile &unreadable : UnreadableFile::All) {
        SCOPED_TRACE(unreadable.name);
        ASSERT_TRUE(unreadable.MakeAt(path));
        const std::string before = Fingerprint(path);
        // A new object for each kind of file starts with nothing remembered, so the first load
        // must find no layout. After the save the same object must return it although the
        // fingerprint shows the file unchanged.
        iniClass run{path};
        EXPECT_EQ(run.CheckReadable(), QLatin1String(unreadable.reason));
        EXPECT_FALSE(LoadHolmesLayout(run));
        SaveHolmesLayout(run, saved);
        EXPECT_EQ(LoadHolmesLayout(run), saved);
        EXPECT_EQ(Fingerprint(path), before);
        // Clears the path so that the next kind can be made there.
        RemoveAt(path);
    }
}

TEST_F(LayoutPreferences, TypedTextSurvivesInAnyLanguageAsUtf8)
{
    LayoutEditorState saved;
    saved.sizes = {QStringLiteral("432 Größe"),  QStringLiteral("288 高さ"), QStringLiteral("198"),
                   QStringLiteral("230 ширина"), QStringLiteral("10"),       QStringLiteral("72 €")};
    SaveHolmesLayout(ini, saved);
    // The literal is split after \x9F because a hex escape would otherwise take the following "e"
    // as another digit.
    EXPECT_TRUE(Bytes().contains("CardWidth=432 Gr\xC3\xB6\xC3\x9F"
                                 "e\r"));
    EXPECT_TRUE(Bytes().contains("Resolution=72 \xE2\x82\xAC\r"));
    EXPECT_EQ(LoadHolmesLayout(ini), saved);
}

TEST_F(LayoutPreferences, AValueThatIsNotUtf8IsReadAsLatin1)
{
    // The byte E9 followed by "2" is not valid UTF-8, so the value is taken as Latin-1, where E9
    // is é.
    Write("[HolmesLayout]\rCardWidth=43\xE9"
          "2\rColorChangeType=0\r");
    const std::optional<LayoutEditorState> loaded = LoadHolmesLayout(ini);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->sizes[0], QStringLiteral("43é2"));
}

TEST_F(LayoutPreferences, ASaveChangesOnlyTheBytesOfItsOwnEntries)
{
    // The lone E9 would turn into C3 A9 if the file were decoded and encoded again, so this
    // catches a rewrite of foreign sections.
    const QByteArray before("[PageSetup]\rSettings=abc==\r[Other]\rName=Caf\xE9\r");
    Write(before);
    SaveHolmesLayout(ini, LayoutEditorState());
    const QByteArray after = Bytes();
    EXPECT_TRUE(after.startsWith(before));
    EXPECT_TRUE(after.mid(before.size()).startsWith("[HolmesLayout]\rCardWidth=432\r"));

    // A later save replaces the values in place and keeps the others' bytes.
    const QByteArray middle("[HolmesLayout]\rCardWidth=1\rCardHeight=2\rLegacy=\xFC\xFF\r");
    // Keys missing from the section must be added before [Tail], since the file still has to end
    // with that section. The unknown Legacy key stays.
    Write(middle + "ColorChangeType=1\r[Tail]\rX=\xE4\r");
    SaveHolmesLayout(ini, LayoutEditorState());
    EXPECT_TRUE(Bytes().contains("Legacy=\xFC\xFF\r"));
    EXPECT_TRUE(Bytes().endsWith("[Tail]\rX=\xE4\r"));
    EXPECT_TRUE(Bytes().contains("ColorChangeType=0\r"));
}

TEST_F(LayoutPreferences, TypedTextNeverHoldsTheFileFormatsOwnCharacters)
{
    LayoutEditorState saved;
    saved.sizes[5] = QStringLiteral("72ColorChangeType=");
    // Brackets, CR, LF and the equals sign are dropped on saving, which leaves "432". A line end
    // kept inside a value would start a line of its own in the file.
    saved.sizes[0] = QStringLiteral("[4\r3\n2]=");
    saved.colorChangeType = 1;
    SaveHolmesLayout(ini, saved);
    const std::optional<LayoutEditorState> loaded = LoadHolmesLayout(ini);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->colorChangeType, 1);
    EXPECT_EQ(loaded->sizes[5], QStringLiteral("72ColorChangeType"));
    EXPECT_EQ(loaded->sizes[0], QStringLiteral("432"));
    EXPECT_EQ(Bytes().count("\r"), 14);
}

TEST(LayoutValueText, ColoursAndBooleansReadBackAsWritten)
{
    // The colour 1, 2, 3 has a different value in each channel and needs leading zeros, so it
    // shows swapped channels or lost padding.
    for (const QRgb colour : {qRgb(0, 0, 0), qRgb(255, 255, 255), kLayoutKhaki, qRgb(1, 2, 3)}) {
        EXPECT_EQ(ColorFromText(ColorText(colour)), colour) << ColorText(colour).toStdString();
    }
    EXPECT_EQ(ColorText(kLayoutKhaki), QStringLiteral("&hAFAF80"));
    EXPECT_EQ(ColorText(qRgb(1, 2, 3)), QStringLiteral("&h010203"));
    // No prefix, letters that are not hex digits, and five or seven digits instead of six: each
    // gives black.
    for (const char *bad : {"", "AFAF80", "&hXYZ123", "&h12345", "&h1234567"})
        EXPECT_EQ(ColorFromText(QString::fromLatin1(bad)), qRgb(0, 0, 0)) << bad;
    EXPECT_TRUE(BoolFromText(BoolText(true)));
    EXPECT_FALSE(BoolFromText(BoolText(false)));
    EXPECT_TRUE(BoolFromText(QStringLiteral("TRUE")));
    EXPECT_FALSE(BoolFromText(QString()));
    EXPECT_FALSE(BoolFromText(QStringLiteral("1")));
}
