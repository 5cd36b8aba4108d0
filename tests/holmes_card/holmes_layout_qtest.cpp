/*
 * Opens the layout editor, the unit size dialog, the popup triangle and the card maker in-process
 * and checks their fields, pixels, results and saved bytes. Modal windows, menus and message boxes
 * are answered by the scripted ui object, so an expectation has to be queued before the call that
 * brings one up. A lambda given to expectModal plays the user while that dialog is running, and
 * its return value becomes the dialog's result. One test object serves all slots; init and cleanup
 * run around each, giving it an empty preference file and a default card.
 */
#include "support/DialogInput.h"
#include "support/PixelFixtures.h"
#include "support/ScriptedUiServices.h"
#include "support/ScriptedUiTest.h"
#include "support/TestEnvironment.h"

#include "app/Exceptions.h"
#include "app/Module1.h"
#include "app/NumberText.h"
#include "app/iniClass.h"
#include "app_ui/frmError.h"
#include "holmes_card/CardCanvas.h"
#include "holmes_card/PopupGlyphButton.h"
#include "holmes_card/cHolmesCard.h"
#include "holmes_card/frmHolmesCard.h"
#include "holmes_card/frmHolmesLayout.h"
#include "holmes_card/frmUnitSize.h"
#include "picture/ShippedPictures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kWidthSmall = QStringLiteral("Bad card size. Please select a card width greater than 9 pixels.");
const QString kWidthLarge = QStringLiteral("Bad card size. Please select a card width < 4000 pixels.");

// Sets the alpha byte to opaque so that the result can be compared with qRgb values, whatever the
// image stores there.
QRgb At(const QImage &image, int x, int y)
{
    return PixelAt(image, x, y) | 0xFF000000u;
}

// Renders the widget without needing it on screen. The fixed format lets two grabs be compared as
// whole images.
QImage Grab(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

/// The size the card maker hands over while it has no left picture.
const QSize kNoLeftPicture(0, 0);

} // namespace

/// The layout editor, its size menus and the unit size dialog, driven as a user would.
class HolmesLayoutTest : public ScriptedUiTest
{
    Q_OBJECT

private:
    // The folder is shared by all slots, so init has to remove the preference file left by the
    // slot before.
    QTemporaryDir myDir;
    /// The card handed to the editor.
    cHolmesCard card;
    QString iniPath;

    // An empty result also stands for a file that does not exist.
    QByteArray IniBytes() const
    {
        QFile file(iniPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void WriteIni(const QByteArray &bytes) const
    {
        QFile file(iniPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Lists the fields in the order in which they are saved: card width and height, picture width
    // and height, divider, resolution.
    static QStringList Sizes(const frmHolmesLayout &w)
    {
        return {w.cardWidthField->text(),     w.cardHeightField->text(),   w.pictureWidthField->text(),
                w.pictureHeightField->text(), w.dividerWidthField->text(), w.resolutionField->text()};
    }

    /// Chooses a preset row as the user does.
    static void ChoosePreset(frmHolmesLayout &w, int row)
    {
        // QComboBox emits activated only for a choice made by the user, so setting the index is
        // followed by emitting the signal by hand.
        w.presetMenu->setCurrentIndex(row);
        emit w.presetMenu->activated(row);
    }

    // Keeps only the entries recorded as message boxes; the unit dialog's refusal, for one, is
    // recorded with another prefix.
    QStringList MsgBoxes() const { return ui->messages.filter(QStringLiteral("msgbox|")); }

private slots:
    void init()
    {
        ScriptedUiTest::init();
        iniPath = myDir.filePath(QStringLiteral("Quendrel.ini"));
        QFile::remove(iniPath);
        // A new iniClass is needed besides the removed file, because the object can remember a
        // layout that is not on disk.
        Module1::myINI = std::make_shared<iniClass>(iniPath);
        card = cHolmesCard();
    }

    void cleanup()
    {
        ScriptedUiTest::cleanup();
        // The word class is required: a function of the same name hides the type.
        if (class frmHolmesCard *w = frmHolmesCardIfOpen()) {
            w->isDirty = false;
            w->close();
        }
        Settle();
    }

    void withNothingSavedItOpensOnCustomWithItsFirstValues()
    {
        frmHolmesLayout w(card, kNoLeftPicture);
        QCOMPARE(w.windowTitle(), QStringLiteral("Holmes Card Layout"));
        QCOMPARE(w.size(), QSize(627, 669));
        QVERIFY(w.isModal());
        QCOMPARE(w.presetMenu->count(), 7);
        QCOMPARE(w.presetMenu->currentIndex(), 0);
        QCOMPARE(Sizes(w), (QStringList{"432", "288", "198", "230", "10", "72"}));
        // Row 0 is the custom layout, the one whose sizes may be typed. A preset row disables
        // these three controls.
        QVERIFY(w.cardSizeBox->isEnabled() && w.pictureSizeBox->isEnabled() && w.updateSizesButton->isEnabled());
        QCOMPARE(w.backgroundFill, kLayoutKhaki);
        // The popup follows the colour change box, which starts unticked.
        QVERIFY(!w.colorChangeMenu->isEnabled());
        QCOMPARE(w.colorChangeMenu->itemText(0), QStringLiteral("Black & White"));
        QCOMPARE(w.pCard.size(), QSize(432, 288));
        // 432 x 288 fits the 587 x 350 preview, so no note about scaling is shown. isHidden is
        // used because isVisible is false for any child of a dialog that was not shown.
        QVERIFY(w.scaledNote->isHidden());
        QVERIFY(!w.canSave);
        w.cancelButton->click();
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY(!QFile::exists(iniPath));
        QVERIFY(!w.chosenCard());
    }

    void aPresetSetAndClosedIsAppliedSavedAndReopenedUnderCustom()
    {
        // A width that neither the first values nor the preset has, so it can be told apart from
        // both in the checks below.
        card.CardWidth = 1000;
        std::optional<cHolmesCard> chosen;
        {
            // The inner scope destroys the dialog before the editor is opened again, so the second
            // one can only take its values from the preferences. The chosen card is copied out
            // first.
            frmHolmesLayout w(card, kNoLeftPicture);
            // Row 5 has a white background, so the khaki found after row 2 shows that a later
            // preset replaces the colours of an earlier one.
            ChoosePreset(w, 5);
            ChoosePreset(w, 2);
            QCOMPARE(Sizes(w), (QStringList{"900", "600", "412", "479", "20", "150"}));
            QVERIFY(!w.cardSizeBox->isEnabled() && !w.pictureSizeBox->isEnabled() && !w.updateSizesButton->isEnabled());
            QCOMPARE(w.backgroundFill, kLayoutKhaki);
            QVERIFY(!w.cardBorderBox->isChecked());
            QCOMPARE(w.pCard.size(), QSize(900, 600));
            QVERIFY(!w.scaledNote->isHidden());
            w.setAndCloseButton->click();
            QCOMPARE(w.result(), int(QDialog::Accepted));
            chosen = w.chosenCard();
        }
        QVERIFY(chosen);
        QCOMPARE(chosen->CardWidth, 900);
        QCOMPARE(chosen->CardHeight, 600);
        QCOMPARE(chosen->PictureWidth, 412);
        QCOMPARE(chosen->PictureHeight, 479);
        QCOMPARE(chosen->DividerWidth, 20);
        QCOMPARE(chosen->Resolution, 150);
        QCOMPARE(chosen->BackgroundColor, kLayoutKhaki);
        QCOMPARE(card.CardWidth, 1000); // the card handed in is the caller's, untouched
        QVERIFY(IniBytes().startsWith("[HolmesLayout]\rCardWidth=900\r"));
        QVERIFY(IniBytes().endsWith("ColorChangeType=0\r"));

        frmHolmesLayout again(card, kNoLeftPicture);
        // The values are saved but not the preset's row, so they come back as a custom layout with
        // editable sizes. The width 1000 of the card passed in does not appear in the fields.
        QCOMPARE(again.presetMenu->currentIndex(), 0);
        QCOMPARE(Sizes(again), (QStringList{"900", "600", "412", "479", "20", "150"}));
        QVERIFY(again.cardSizeBox->isEnabled());
        again.cancelButton->click();
    }

    void setAndCloseTakesTypedTextAsWholeNumbers()
    {
        frmHolmesLayout w(card, kNoLeftPicture);
        // The number is read from the start of the text and cut toward zero: "432.9" gives 432,
        // "-0.7" gives 0 and not -1, and "300dpi" gives 300.
        TypeOver(w.cardWidthField, QStringLiteral("432.9"));
        TypeOver(w.dividerWidthField, QStringLiteral("-0.7"));
        TypeOver(w.resolutionField, QStringLiteral("300dpi"));
        w.colorChangeBox->click();
        QVERIFY(w.colorChangeMenu->isEnabled());
        // The row is chosen while the popup is enabled, then the box is unticked. The row must
        // survive that: the card gets type 1 with the colour change off.
        w.colorChangeMenu->setCurrentIndex(1);
        w.colorChangeBox->click();
        QVERIFY(!w.colorChangeMenu->isEnabled());
        w.roundedCornersBox->click();
        // Return in a size field is "Set and Close", with the typed value although nothing was redrawn.
        w.show();
        QTest::keyClick(w.cardWidthField, Qt::Key_Return);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(w.isHidden());
        QVERIFY(w.chosenCard());
        const cHolmesCard chosen = *w.chosenCard();
        QCOMPARE(chosen.CardWidth, 432);
        QCOMPARE(chosen.DividerWidth, 0);
        QCOMPARE(chosen.Resolution, 300);
        QVERIFY(!chosen.ColorChange);
        QCOMPARE(chosen.ColorChangeType, 1);
        QVERIFY(chosen.RoundedCorners);
        // The size texts are kept as typed.
        QVERIFY(IniBytes().contains("CardWidth=432.9\r"));
        QVERIFY(IniBytes().contains("Resolution=300dpi\r"));
    }

    void setAndCloseRefusesSizesThePreviewRefuses()
    {
        // An empty field counts as too small, as 5 does. The 25 digits exceed any integer type,
        // and must be reported as too large instead of wrapping to some other value.
        const struct
        {
            const char *width;
            QString message;
        } cases[] = {{"5", kWidthSmall}, {"", kWidthSmall}, {"1234567890123456789012345", kWidthLarge}};
        for (const auto &c : cases) {
            ui->messages.clear();
            frmHolmesLayout w(card, kNoLeftPicture);
            TypeOver(w.cardWidthField, QString::fromLatin1(c.width));
            ui->expectMsgBox();
            w.setAndCloseButton->click();
            QCOMPARE(MsgBoxes(), QStringList{QStringLiteral("msgbox|") + c.message});
            // Rejected is 0 as well, which is also the value of a dialog still open, so this check
            // needs the ones below: no chosen card and no file.
            QCOMPARE(w.result(), 0);
            QVERIFY(!w.canSave);
            QVERIFY(!w.chosenCard());
            QVERIFY(!QFile::exists(iniPath));
            w.cancelButton->click();
        }
    }

    void aPreferenceFileThatCannotBeWrittenIsReportedAfterTheDialogClosed()
    {
        // The folder "missing" is never created, so the save cannot open its file. The next init
        // puts a usable iniClass back.
        Module1::myINI = std::make_shared<iniClass>(myDir.filePath(QStringLiteral("missing/Quendrel.ini")));
        frmHolmesLayout w(card, kNoLeftPicture);
        w.show();
        TypeOver(w.cardWidthField, QStringLiteral("400"));
        // The dialog's close is an entry from Qt: the error is reported there, in the error window.
        QString report;
        // The lambda runs inside the call to OnSetAndCloseClicked, which is why report can be a
        // local captured by reference. If another kind of dialog came up, report would stay empty
        // and the check below would fail.
        ui->expectModal([&report](QDialog &dialog) {
            if (const auto *window = qobject_cast<frmError *>(&dialog))
                report = window->reportField->toPlainText();
            return int(QDialog::Rejected);
        });
        w.OnSetAndCloseClicked();
        QVERIFY2(report.startsWith(QStringLiteral("Error: Could not write %1:")
                                       .arg(myDir.filePath(QStringLiteral("missing/Quendrel.ini")))),
                 qPrintable(report));
        QVERIFY(w.isHidden());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // The failed write costs only the saved preferences; the card for this session is still
        // handed over.
        QVERIFY(w.chosenCard());
        QCOMPARE(w.chosenCard()->CardWidth, 400);
    }

    void aFailingRenderKeepsTheLastGoodCard()
    {
        frmHolmesLayout w(card, kNoLeftPicture);
        // One step beyond the accepted widths, as the message asks for less than 4000.
        TypeOver(w.cardWidthField, QStringLiteral("4001"));
        QCOMPARE(w.pCard.size(), QSize(432, 288)); // typing draws nothing
        ui->expectMsgBox();
        w.updateSizesButton->click();
        QCOMPARE(MsgBoxes(), QStringList{QStringLiteral("msgbox|") + kWidthLarge});
        QCOMPARE(w.pCard.size(), QSize(432, 288));
        // A refused size leaves the editor usable: the next valid value is drawn with the height
        // unchanged.
        TypeOver(w.cardWidthField, QStringLiteral("500"));
        w.updateSizesButton->click();
        QCOMPARE(w.pCard.size(), QSize(500, 288));
    }

    void aSwatchColourIsPreviewedAndReachesTheCardOnlyBySetAndClose()
    {
        std::optional<cHolmesCard> chosen;
        {
            frmHolmesLayout w(card, kNoLeftPicture);
            // The first picker is cancelled, so the colour stays. The release point lies outside
            // the swatch and still opens the picker.
            ui->expectColor(false);
            w.OnBackgroundSwatchMouseUp(-50, -50);
            QCOMPARE(w.backgroundFill, kLayoutKhaki);
            ui->expectColor(true, QColor(255, 0, 0));
            w.OnBackgroundSwatchMouseUp(3, 3);
            QCOMPARE(w.backgroundFill, qRgb(255, 0, 0));
            // The corner of the card shows the background colour, and is redrawn at once without
            // the update button.
            QCOMPARE(At(w.pCard, 0, 0), qRgb(255, 0, 0));
            ui->expectColor(true, QColor(0, 0, 255));
            w.OnDividerSwatchMouseUp(3, 3);
            // The 10 pixel divider stands around the middle of the 432 pixel card, near x 216, so
            // x 215 falls on it.
            QCOMPARE(At(w.pCard, 215, 100), qRgb(0, 0, 255));
            // A press on a swatch released outside it still opens the picker.
            w.show();
            ui->expectColor(true, QColor(0, 255, 0));
            QTest::mousePress(w.backgroundColorSwatch, Qt::LeftButton, {}, QPoint(3, 3));
            QTest::mouseRelease(w.backgroundColorSwatch, Qt::LeftButton, {}, QPoint(200, 90));
            QCOMPARE(w.backgroundFill, qRgb(0, 255, 0));
            // Escape must discard all the colours picked above: no chosen card and nothing
            // written.
            QTest::keyClick(&w, Qt::Key_Escape);
            QVERIFY(w.isHidden());
            chosen = w.chosenCard();
        }
        QVERIFY(!chosen);
        QVERIFY(!QFile::exists(iniPath));
        QVERIFY(ui->log.contains(QStringLiteral("color: Select Background Color")));
        QVERIFY(ui->log.contains(QStringLiteral("color: Select Divider Color")));
    }

    void thePreviewCentresAFittingCardAndReducesALargerOne()
    {
        frmHolmesLayout w(card, kNoLeftPicture);
        QImage shown = Grab(w.previewCanvas);
        QCOMPARE(shown.size(), QSize(587, 350));
        // The card is 432 wide in a preview of 587, which leaves 77.5 pixels on each side; x 50 is
        // therefore outside it and x 85 is on it.
        QCOMPARE(At(shown, 50, 100), qRgb(255, 255, 255));  // around the card
        QCOMPARE(At(shown, 85, 100), kLayoutKhaki);         // card x 7.5
        QCOMPARE(At(shown, 300, 100), qRgb(255, 255, 255)); // inside the right box
        ChoosePreset(w, 2);
        shown = Grab(w.previewCanvas);
        // Reduced to the height of 350, the 900 x 600 card is about 525 wide with some 31 pixels
        // left on each side. So x 10 is beside the card, on grey instead of white, and x 40 is on
        // it.
        QCOMPARE(At(shown, 10, 100), qRgb(0x77, 0x77, 0x77));
        QCOMPARE(At(shown, 40, 5), kLayoutKhaki);
        QVERIFY(!w.scaledNote->isHidden());
    }

    void theLowResolutionMarkShowsWhenABoxExceedsTheLeftPicture()
    {
        frmHolmesLayout w(card, QSize(400, 300));
        // The square for the mark sits in the lower right corner, two pixels from the edges of the
        // 587 x 350 preview.
        const QRect mark(561, 324, 24, 24);
        const QImage without = Grab(w.previewCanvas).copy(mark);
        // The box becomes 412 wide against a left picture of 400. The width alone is enough to
        // bring up the warning.
        TypeOver(w.pictureWidthField, QStringLiteral("412"));
        QVERIFY(w.Check4ResolutionWarning());
        const QImage with = Grab(w.previewCanvas).copy(mark);
        QVERIFY(with != without);
        // A second grab must be the same, so painting does not switch the mark on and off.
        QCOMPARE(with, Grab(w.previewCanvas).copy(mark));

        // Without a left picture there is nothing to compare with.
        frmHolmesLayout none(card, QSize(400, 0));
        // The width is still more than 400, but a picture of zero height counts as none, so the
        // mark's square has to look as it did without a warning.
        TypeOver(none.pictureWidthField, QStringLiteral("412"));
        QVERIFY(!none.Check4ResolutionWarning());
        QCOMPARE(Grab(none.previewCanvas).copy(mark), without);
    }

    void aLoadedLayoutSetsTheColourChangeAndItsPopup()
    {
        // The two keys act independently: ColorChange alone decides whether the popup is enabled,
        // with empty text meaning off, and ColorChangeType alone decides the row. "1.7" is cut to
        // 1, while 7 and -2 are outside the rows and give 0.
        const struct
        {
            const char *change;
            const char *kind;
            bool enabled;
            int row;
        } cases[] = {{"True", "1", true, 1}, {"False", "1.7", false, 1}, {"True", "7", true, 0}, {"", "-2", false, 0}};
        for (const auto &c : cases) {
            WriteIni(QByteArray("[HolmesLayout]\rColorChange=") + c.change + "\rColorChangeType=" + c.kind +
                     "\rCardWidth=396\rCardHeight=216\rPictureWidth=180\rPictureHeight=180\rDividerWidth=3\r"
                     "Resolution=72\rBackColor=&hFFFFFF\rDividerColor=&h000000\rCardBorder=True\r");
            frmHolmesLayout w(card, kNoLeftPicture);
            QCOMPARE(w.colorChangeMenu->isEnabled(), c.enabled);
            QCOMPARE(w.colorChangeMenu->currentIndex(), c.row);
            QCOMPARE(w.cardBorderBox->isChecked(), true);
            QCOMPARE(w.pCard.size(), QSize(396, 216));
            // One row below the top edge is already background, so the ticked card border does not
            // reach that far.
            QCOMPARE(At(w.pCard, 100, 1), qRgb(255, 255, 255));
            w.cancelButton->click();
        }
    }

    void aSavedSizeThatFailsIsReportedAtOpening()
    {
        WriteIni("[HolmesLayout]\rCardWidth=5\rColorChangeType=0\r");
        // Queued before the constructor, because the editor draws the saved layout, and reports
        // its failure, while it is being built.
        ui->expectMsgBox();
        frmHolmesLayout w(card, kNoLeftPicture);
        QCOMPARE(MsgBoxes(), QStringList{QStringLiteral("msgbox|") + kWidthSmall});
        // There is no earlier good card to keep in this case, so the preview has to paint with a
        // null picture.
        QVERIFY(w.pCard.isNull());
        QCOMPARE(w.cardWidthField->text(), QStringLiteral("5"));
        // A key missing from a saved section leaves its field empty; the first value 288 is used
        // only when nothing was saved.
        QCOMPARE(w.cardHeightField->text(), QString());
        QImage shown = Grab(w.previewCanvas);
        QVERIFY(!shown.isNull());
        w.cancelButton->click();
    }

    void theSizeMenuSetsAFieldThroughTheUnitDialog()
    {
        frmHolmesLayout w(card, kNoLeftPicture);
        // Dismissed: nothing happens.
        ui->expectContextMenu(QString());
        w.cardWidthPopup->Click();
        QCOMPARE(w.cardWidthField->text(), QStringLiteral("432"));

        // 6 inches at 72 dpi.
        ui->expectContextMenu(QStringLiteral("Edit Card Width"));
        // QVERIFY cannot be used in a lambda that returns int, because it leaves with a plain
        // return. A failed check returns -1 instead, which is neither Accepted nor Rejected.
        ui->expectModal([](QDialog &dialog) {
            auto &size = static_cast<frmUnitSize &>(dialog);
            size.show();
            // 432 pixels are 6 inches at the resolution field's 72 dpi.
            if (size.sizeField->text() != QStringLiteral("432") ||
                size.inchesLabel->text() != QStringLiteral("Inches: 6"))
                return -1;
            TypeOver(size.sizeField, QStringLiteral("5.5"));
            // Unit 1 is inches, so 5.5 at 72 dpi becomes 396 pixels.
            size.unitMenu->setCurrentIndex(1);
            size.setButton->click();
            return size.result();
        });
        w.cardWidthPopup->Click();
        QCOMPARE(w.cardWidthField->text(), QStringLiteral("396"));
        QCOMPARE(w.pCard.size(), QSize(432, 288)); // the preview waits for "Update Sizes"

        // Cancelled: the field keeps its text.
        ui->expectContextMenu(QStringLiteral("Edit Picture Height"));
        ui->expectModal([](QDialog &dialog) {
            // The text is changed before cancelling, so a value that leaked out would replace the
            // 230 expected below.
            auto &size = static_cast<frmUnitSize &>(dialog);
            TypeOver(size.sizeField, QStringLiteral("100"));
            size.cancelButton->click();
            return size.result();
        });
        w.pictureHeightPopup->Click();
        QCOMPARE(w.pictureHeightField->text(), QStringLiteral("230"));
        QVERIFY(ui->log.contains(QStringLiteral("menu: Edit Picture Height")));
        // The two menus not opened so far are dismissed at once; only their captions are of
        // interest.
        for (const auto &[triangle, caption] : {std::pair{w.cardHeightPopup, "menu: Edit Card Height"},
                                                std::pair{w.pictureWidthPopup, "menu: Edit Picture Width"}}) {
            ui->expectContextMenu(QString());
            triangle->Click();
            QVERIFY(ui->log.contains(QLatin1String(caption)));
        }
        w.cancelButton->click();
    }

    void theUnitDialogConvertsAndRefusesOverFourThousandPixels()
    {
        // Units 0 to 3 are pixels, inches, centimeters and millimeters. The resolution is cut to a
        // whole number first: 7 inches at 150.9 dpi give 7 * 150 = 1050. 139.7 mm are 5.5 inches,
        // but the computed value falls just short of 396 and is cut to 395. Negative sizes and a
        // resolution of 0 are accepted here; the card size checks come later, in the editor.
        const struct
        {
            const char *typed;
            int unit;
            double dpi;
            int field;
        } cases[] = {
            {"6", 1, 72, 432},     {"139.7", 3, 72, 395},   {"15", 2, 72, 425},
            {"4000", 0, 72, 4000}, {"13.33", 1, 300, 3999}, {"-5", 0, 72, -5},
            {"0", 0, 72, 0},       {"7", 1, 150.9, 1050},   {"3", 1, 0, 0},
        };
        for (const auto &c : cases) {
            frmUnitSize size(1, c.dpi);
            size.show();
            TypeOver(size.sizeField, QString::fromLatin1(c.typed));
            size.unitMenu->setCurrentIndex(c.unit);
            size.setButton->click();
            QCOMPARE(size.result(), int(QDialog::Accepted));
            QVERIFY(size.chosenPixels());
            // The dialog hands over a number that may have a fraction, so it is cut to whole
            // pixels before comparing.
            QCOMPARE(TruncateToInteger(*size.chosenPixels()), c.field);
        }
    }

    void theUnitDialogShowsAllFourUnitsAndKeepsItsEntriesOnRefusal()
    {
        frmUnitSize size(432, 72);
        QCOMPARE(size.windowTitle(), QStringLiteral("Size"));
        QCOMPARE(size.size(), QSize(378, 212));
        QCOMPARE(size.sizeField->text(), QStringLiteral("432"));
        QCOMPARE(size.pixelsLabel->text(), QStringLiteral("Pixels: 432"));
        QCOMPARE(size.inchesLabel->text(), QStringLiteral("Inches: 6"));
        // 432 pixels at 72 dpi are 6 inches, and 6 * 2.54 = 15.24 centimeters.
        QCOMPARE(size.centimetersLabel->text(), QStringLiteral("Centimeters: 15.24"));
        QCOMPARE(size.millimetersLabel->text(), QStringLiteral("Millimeters: 152.4"));
        // Changing the unit keeps the typed number and reads it anew: 432 inches * 72 = 31104
        // pixels, well over the limit.
        size.unitMenu->setCurrentIndex(1);
        QCOMPARE(size.pixelsLabel->text(), QStringLiteral("Pixels: 31104"));
        ui->expectMessage();
        size.setButton->click();
        QCOMPARE(ui->messages, QStringList{QStringLiteral("0|Please select a smaller size.")});
        // The refusal leaves the dialog open with no size chosen, so the user can correct the
        // entry.
        QCOMPARE(size.result(), 0);
        QVERIFY(!size.chosenPixels());
        size.unitMenu->setCurrentIndex(0);
        // The limit is compared before the fraction is cut; otherwise 4000.5 would pass as 4000.
        TypeOver(size.sizeField, QStringLiteral("4000.5"));
        ui->expectMessage();
        size.setButton->click();
        QVERIFY(!size.chosenPixels());
        QTest::keyClick(&size, Qt::Key_Escape);
        QCOMPARE(size.result(), int(QDialog::Rejected));
        QVERIFY(!size.chosenPixels());
    }

    void theTriangleDrawsItsGlyphs()
    {
        const QRgb black = qRgb(0, 0, 0);
        // These three style values share one glyph: lines on rows 3, 6 and 9, from x 2 to 10, on a
        // transparent ground. It is placed at the corner of the button, not centred.
        for (const int style : {0, 2, -1}) {
            const QImage glyph = PopupGlyphButton::Glyph(style, true);
            QCOMPARE(glyph.size(), QSize(12, 12));
            QCOMPARE(PopupGlyphButton::GlyphPlace(style, QSize(14, 14)), QPoint(0, 0));
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 12; ++x) {
                    const bool line = (y == 3 || y == 6 || y == 9) && x >= 2 && x <= 10;
                    QCOMPARE(qAlpha(glyph.pixel(x, y)) != 0, line);
                    if (line)
                        QCOMPARE(glyph.pixel(x, y), black);
                }
        }
        QCOMPARE(PopupGlyphButton::Glyph(0, false).pixel(2, 3), qRgb(0xC0, 0xC0, 0xC0));

        // A map of the style 1 glyph, a triangle that narrows by one pixel on each side per row. L
        // and R are the softer edge pixels, # is the full line colour and a space is transparent.
        const char *rows[] = {"L######R", " L####R ", "  L##R  ", "   LR   "};
        for (const bool enabled : {true, false}) {
            const QImage glyph = PopupGlyphButton::Glyph(1, enabled);
            QCOMPARE(glyph.size(), QSize(8, 4));
            const QRgb left = enabled ? qRgb(0x70, 0x70, 0x70) : qRgb(0xD5, 0xD5, 0xD5);
            const QRgb right = enabled ? qRgb(0x8F, 0x8F, 0x8F) : qRgb(0xDB, 0xDB, 0xDB);
            const QRgb line = enabled ? black : qRgb(0xC0, 0xC0, 0xC0);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 8; ++x) {
                    const char kind = rows[y][x];
                    if (kind == ' ')
                        QCOMPARE(qAlpha(glyph.pixel(x, y)), 0);
                    else
                        QCOMPARE(glyph.pixel(x, y), kind == 'L' ? left : kind == 'R' ? right : line);
                }
        }
        // This glyph is centred: (14 - 8) / 2 = 3 across and (14 - 4) / 2 = 5 down. Halves are cut
        // toward zero, so a width of 7 gives 0 and a width of 5 gives -1, where rounding down
        // would give -1 and -2.
        QCOMPARE(PopupGlyphButton::GlyphPlace(1, QSize(14, 14)), QPoint(3, 5));
        QCOMPARE(PopupGlyphButton::GlyphPlace(1, QSize(15, 15)), QPoint(3, 5));
        QCOMPARE(PopupGlyphButton::GlyphPlace(1, QSize(7, 14)).x(), 0);
        QCOMPARE(PopupGlyphButton::GlyphPlace(1, QSize(5, 14)).x(), -1);

        // Drawn on a window, the lines show and the rest lets the window through.
        QWidget host;
        host.resize(40, 40);
        host.setStyleSheet(QStringLiteral("background: #FF0000"));
        PopupGlyphButton triangle(&host);
        triangle.setGeometry(10, 10, 14, 14);
        const QImage shown = Grab(&host);
        // The button starts at 10, 10, so this is glyph pixel 2, 3, the left end of the first
        // line. The next point is 12, 13 within the button, beyond the glyph, where the red window
        // shows through.
        QCOMPARE(At(shown, 12, 13), black);
        QCOMPARE(At(shown, 22, 23), qRgb(255, 0, 0));
    }

    void theTriangleClicksOnAReleaseInsideItsEdges()
    {
        PopupGlyphButton triangle;
        triangle.resize(14, 14);
        int clicks = 0;
        triangle.Click = [&] { ++clicks; };
        // The edges count as inside: on a 14 x 14 button a release at 14, 14 still clicks, and one
        // at 15 or -1 does not.
        const struct
        {
            QPoint release;
            int clicks;
        } cases[] = {{{14, 14}, 1}, {{0, 0}, 1}, {{-1, 5}, 0}, {{15, 5}, 0}, {{5, 15}, 0}, {{5, -1}, 0}};
        for (const auto &c : cases) {
            clicks = 0;
            // A release is always preceded by its own press, and the counter is reset, so the
            // cases do not affect each other.
            QVERIFY(triangle.MouseDown(3, 3));
            triangle.MouseUp(c.release.x(), c.release.y());
            QCOMPARE(clicks, c.clicks);
        }
        clicks = 0;
        triangle.show();
        // The same path once more with real mouse events, to show that the widget passes them on
        // to its handlers.
        QTest::mouseClick(&triangle, Qt::LeftButton, {}, QPoint(7, 7));
        QCOMPARE(clicks, 1);
    }

    void theCardMakersLayoutButtonOpensTheEditorUnderCustomLayout()
    {
        class frmHolmesCard *w = frmHolmesCard();
        w->pLeft = SolidPicture(300, 200, qRgb(200, 30, 30));
        w->pRight = SolidPicture(300, 200, qRgb(30, 40, 220));
        QVERIFY(!w->layoutButton->isEnabled());
        // Row 1 is the custom layout of the card maker, and the layout button is enabled only
        // after it is chosen.
        w->layoutMenu->setCurrentIndex(1);
        QVERIFY(w->layoutButton->isEnabled());
        ui->expectModal([](QDialog &dialog) {
            auto &layout = static_cast<frmHolmesLayout &>(dialog);
            // The editor compares the boxes with the 300 x 200 left picture.
            TypeOver(layout.pictureWidthField, QStringLiteral("300"));
            TypeOver(layout.pictureHeightField, QStringLiteral("200"));
            if (layout.Check4ResolutionWarning())
                return -1;
            // Boxes equal to the picture do not warn, since nothing has to be enlarged. One pixel
            // more in height warns, and so does one pixel more in width further down.
            TypeOver(layout.pictureHeightField, QStringLiteral("201"));
            if (!layout.Check4ResolutionWarning())
                return -1;
            TypeOver(layout.pictureHeightField, QStringLiteral("200"));
            TypeOver(layout.pictureWidthField, QStringLiteral("301"));
            if (!layout.Check4ResolutionWarning())
                return -1;
            ChoosePreset(layout, 5);
            layout.setAndCloseButton->click();
            return layout.result();
        });
        w->layoutButton->click();
        QCOMPARE(w->cardLayout.CardWidth, 396);
        QCOMPARE(w->cardLayout.Resolution, 72);
        QCOMPARE(w->pImage.size(), QSize(396, 216));
        QCOMPARE(At(w->pImage, 100, 5), qRgb(255, 255, 255));

        // Cancelled, the layout stays, and the card is composed again all the same.
        w->pImage = Picture();
        // The composed picture was emptied just above, so a 396 x 216 picture afterwards can only
        // come from a new composition. Preset 2 is chosen and then cancelled, so a layout that
        // leaked out would show as a width of 900.
        ui->expectModal([](QDialog &dialog) {
            auto &layout = static_cast<frmHolmesLayout &>(dialog);
            ChoosePreset(layout, 2);
            layout.cancelButton->click();
            return layout.result();
        });
        w->layoutButton->click();
        QCOMPARE(w->cardLayout.CardWidth, 396);
        QCOMPARE(w->pImage.size(), QSize(396, 216));
    }
};

// The test class has Q_OBJECT in a source file, so the generated moc file has to be included after
// the class; without it the program would not link.
QUENDREL_TEST_MAIN(HolmesLayoutTest)

#include "holmes_layout_qtest.moc"
