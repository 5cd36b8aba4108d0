/*
 * Checks that a printer setup survives the trip through its text form, and that a text which does
 * not parse is refused as a whole. The first test goes from text to layout and back, then from a
 * PDF printer through the text into a second setup and onto another printer. The second offers
 * each malformed text to a fresh setup and to a filled one, and expects both to keep what they
 * had.
 */
#include "picture/PrinterSetup.h"
#include "picture_ui/Printing.h"

#include <QPageSize>
#include <QPrinter>
#include <gtest/gtest.h>

namespace {

// The keys stand in the order and spelling that SetupString writes, since the round trip compares
// the whole text. %20 is a space and %C3%A9 the two UTF-8 bytes of é.
const QString kCustom = QStringLiteral("QuendrelPageSetup 1\n"
                                       "printer=Office%20Laser%20%C3%A9\n"
                                       "custom=210.5x148\n"
                                       "units=mm\n"
                                       "orientation=landscape\n"
                                       "margins=10,12.5,0,7");

} // namespace

TEST(PrinterSetup, TheTextFormKeepsTheWholeSetup)
{
    PrinterSetup setup;
    EXPECT_EQ(setup.SetupString(), "QuendrelPageSetup 1");
    ASSERT_TRUE(setup.setSetupString(kCustom));
    EXPECT_EQ(setup.SetupString(), kCustom);
    EXPECT_EQ(setup.printerName(), QStringLiteral("Office Laser é"));
    ASSERT_TRUE(setup.pageLayout());
    const QPageLayout &layout = *setup.pageLayout();
    // QPageLayout keeps the page size apart from the orientation, so landscape does not swap the
    // two sides here.
    EXPECT_EQ(layout.pageSize().size(QPageSize::Millimeter), QSizeF(210.5, 148));
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(layout.margins(), QMarginsF(10, 12.5, 0, 7));

    // A layout taken from a printer comes back the same through its text.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // Four different margins, so that sides mixed up on the way through the text would show.
    printer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(72, 36, 18, 9), QPageLayout::Point));
    const PrinterSetup taken = PrinterSetupOf(printer);
    EXPECT_TRUE(taken.SetupString().contains("\npage=A4\n"));
    PrinterSetup again;
    ASSERT_TRUE(again.setSetupString(taken.SetupString()));
    ASSERT_TRUE(again.pageLayout());
    EXPECT_TRUE(again.pageLayout()->isEquivalentTo(printer.pageLayout()));
    // The text can have no printer line here: an empty name, "printer=", is among the texts
    // refused below.
    EXPECT_TRUE(again.printerName().isEmpty());

    QPrinter applied(QPrinter::HighResolution);
    applied.setOutputFormat(QPrinter::PdfFormat);
    ApplyPrinterSetup(again, applied);
    EXPECT_TRUE(applied.pageLayout().isEquivalentTo(printer.pageLayout()));
}

TEST(PrinterSetup, ATextThatDoesNotParseChangesNothing)
{
    const QString header = QStringLiteral("QuendrelPageSetup 1\n");
    // Names no page size, so each case that appends it decides the size itself.
    const QString layout = QStringLiteral("units=mm\norientation=portrait\nmargins=10,10,10,10");
    // Most entries spoil one thing in an otherwise complete text. In the case without room, the
    // left and right margins add up to 105 + 105 = 210 mm, the full width of A4.
    const QStringList broken{
        QString(),
        QStringLiteral("garbage"),
        QStringLiteral("QuendrelPageSetup 2"),
        header.trimmed() + QStringLiteral("\r\npage=A4\r\n"),
        header + QStringLiteral("colour=blue"),
        header + QStringLiteral("page A4"),
        header + QStringLiteral("page=A4\npage=A4\n") + layout,
        header + QStringLiteral("page=A4"),                          // layout keys missing
        header + QStringLiteral("page=A4\ncustom=10x10\n") + layout, // both sizes
        header + QStringLiteral("page=Napkin\n") + layout,
        header + QStringLiteral("page=Custom\n") + layout,
        header + QStringLiteral("custom=0x100\n") + layout,
        header + QStringLiteral("custom=-10x100\n") + layout,
        header + QStringLiteral("custom=nanx100\n") + layout,
        header + QStringLiteral("custom=1e300x100\n") + layout,
        header + QStringLiteral("custom=100\n") + layout,
        header + QStringLiteral("page=A4\nunits=furlong\norientation=portrait\nmargins=1,1,1,1"),
        header + QStringLiteral("page=A4\nunits=mm\norientation=sideways\nmargins=1,1,1,1"),
        header + QStringLiteral("page=A4\nunits=mm\norientation=portrait\nmargins=1,1,1"),
        header + QStringLiteral("page=A4\nunits=mm\norientation=portrait\nmargins=-1,1,1,1"),
        header + QStringLiteral("page=A4\nunits=mm\norientation=portrait\nmargins=105,1,105,1"), // no room left
        header + QStringLiteral("printer="),
        header + QStringLiteral("printer=%FF%FE"), // not UTF-8
        header + QStringLiteral("printer=a b"),    // not our encoding
    };
    for (const QString &text : broken) {
        SCOPED_TRACE(qPrintable(text));
        PrinterSetup setup;
        EXPECT_FALSE(setup.setSetupString(text));
        EXPECT_EQ(setup.SetupString(), "QuendrelPageSetup 1");

        // A filled setup shows what a fresh one cannot: that a refused text neither clears the old
        // values nor overwrites some of them before the error is met.
        PrinterSetup kept;
        ASSERT_TRUE(kept.setSetupString(kCustom));
        EXPECT_FALSE(kept.setSetupString(text));
        EXPECT_EQ(kept.SetupString(), kCustom);
    }
}
