/*
 * Works the image size dialog through its fields, keys and buttons, then reads back field texts,
 * the memory caption and ChosenSize. Shown opens a dialog and waits for the proportions box, which
 * is ticked only after showing; tests that need independent fields untick it again. ChosenSize
 * holds a size after an accepted resize and stays empty after a refusal, Cancel, Escape or a
 * close. Messages are recorded in ui, so a test that provokes one announces it first.
 */
#include "support/DialogInput.h"
#include "support/ScriptedUiServices.h"
#include "support/ScriptedUiTest.h"
#include "support/TestEnvironment.h"

#include "app/Exceptions.h"
#include "single_image/frmImageSize.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

/// The "Size Image" dialog as the user meets it: shown for a picture's size, the box ticked a moment later.
class ImageSizeTest : public ScriptedUiTest
{
    Q_OBJECT

private:
    // Holds the dialog of the latest Shown call. A further call destroys the one before, so
    // references from earlier calls must not be used after it.
    std::unique_ptr<frmImageSize> myDialog;

    frmImageSize &Shown(int width, int height)
    {
        myDialog = std::make_unique<frmImageSize>(QSize(width, height));
        myDialog->show();
        // QTRY_VERIFY leaves by a return without a value when it fails, which does not suit a
        // function that returns a reference, hence the lambda. The failure is recorded, but Shown
        // still goes on and returns the dialog.
        [&] { QTRY_VERIFY(myDialog->keepProportionsBox->isChecked()); }();
        return *myDialog;
    }

    static QString Caption(const frmImageSize &d) { return d.memoryBox->title(); }

private slots:
    void cleanup()
    {
        // The base cleanup runs while the dialog still exists; the dialog is destroyed afterwards,
        // also when a test stopped halfway.
        ScriptedUiTest::cleanup();
        myDialog.reset();
    }

    void opensWithThePictureSizeTheBoxTickedAndTheEstimate()
    {
        frmImageSize &d = Shown(640, 480);
        QCOMPARE(d.windowTitle(), QStringLiteral("Size Image"));
        QCOMPARE(d.size(), QSize(205, 182));
        QCOMPARE(d.widthField->text(), QStringLiteral("640"));
        QCOMPARE(d.heightField->text(), QStringLiteral("480"));
        QCOMPARE(Caption(d), QStringLiteral("883 KB"));
        QVERIFY(d.resizeButton->isDefault());

        frmImageSize &other = Shown(1000, 667);
        QCOMPARE(other.widthField->text(), QStringLiteral("1000"));
        QCOMPARE(Caption(other), QStringLiteral("1.92 MB"));
    }

    void withTheBoxTickedOneSideFollowsTheOther()
    {
        frmImageSize &d = Shown(1000, 667);
        TypeOver(d.widthField, QStringLiteral("500"));
        // Fractions are dropped in both directions: 500 * 667 / 1000 = 333.5 gives 333, and
        // further down 100 * 1000 / 667 = 149.9 gives 149.
        QCOMPARE(d.heightField->text(), QStringLiteral("333"));
        TypeOver(d.heightField, QStringLiteral("100"));
        QCOMPARE(d.widthField->text(), QStringLiteral("149"));
        QCOMPARE(Caption(d), QStringLiteral("42 KB (was 1.92 MB)"));

        // An empty or unreadable width counts as 0 and makes the height 0. A width of 1 works out
        // at 0.667, which would drop to 0 as well, yet the height has to show 1.
        d.widthField->clear();
        QCOMPARE(d.heightField->text(), QStringLiteral("0"));
        TypeOver(d.widthField, QStringLiteral("abc"));
        QCOMPARE(d.heightField->text(), QStringLiteral("0"));
        TypeOver(d.widthField, QStringLiteral("1"));
        QCOMPARE(d.heightField->text(), QStringLiteral("1"));

        // Ticking again brings back the incoming size.
        d.keepProportionsBox->setChecked(false);
        // Unticked, the fields are independent, so the height stays at the 1 left by the step
        // before.
        TypeOver(d.widthField, QStringLiteral("12"));
        QCOMPARE(d.heightField->text(), QStringLiteral("1"));
        QCOMPARE(Caption(d), QStringLiteral("1 KB (was 1.92 MB)"));
        d.keepProportionsBox->setChecked(true);
        QCOMPARE(d.widthField->text(), QStringLiteral("1000"));
        QCOMPARE(d.heightField->text(), QStringLiteral("667"));
    }

    void theWidthTypedOnALargePictureShowsWhatItWas()
    {
        frmImageSize &d = Shown(1000, 800);
        QCOMPARE(Caption(d), QStringLiteral("2.3 MB"));
        TypeOver(d.widthField, QStringLiteral("400"));
        QCOMPARE(d.heightField->text(), QStringLiteral("320"));
        // The first figure follows the fields, now 400 x 320, while the one in brackets stays with
        // the incoming 1000 x 800.
        QCOMPARE(Caption(d), QStringLiteral("368 KB (was 2.3 MB)"));
    }

    void keysThatAddTextStopAt9999ButEditingKeysAlwaysPass()
    {
        frmImageSize &d = Shown(100, 100);
        d.keepProportionsBox->setChecked(false);
        d.widthField->setText(QStringLiteral("9998"));
        d.widthField->setCursorPosition(4);
        // The limit looks at the value before the key: 9998 still lets a digit in, giving 99987,
        // and only the next digit is refused. Backspace adds no text, so it works even above the
        // limit.
        QTest::keyClick(d.widthField, Qt::Key_7);
        QCOMPARE(d.widthField->text(), QStringLiteral("99987"));
        QTest::keyClick(d.widthField, Qt::Key_1);
        QCOMPARE(d.widthField->text(), QStringLiteral("99987"));
        QTest::keyClick(d.widthField, Qt::Key_Backspace);
        QCOMPARE(d.widthField->text(), QStringLiteral("9998"));

        // A negative value refuses digits too. Left puts the cursor between the minus and the 5,
        // so Backspace removes the minus and a usable number remains.
        d.heightField->setText(QStringLiteral("-5"));
        d.heightField->setCursorPosition(2);
        QTest::keyClick(d.heightField, Qt::Key_3);
        QCOMPARE(d.heightField->text(), QStringLiteral("-5"));
        QTest::keyClick(d.heightField, Qt::Key_Left);
        QTest::keyClick(d.heightField, Qt::Key_Backspace);
        QCOMPARE(d.heightField->text(), QStringLiteral("5"));
    }

    void resizeGivesTheTypedSize_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("message"); // empty: resized
        QTest::addColumn<QSize>("size");
        const QString tooSmall = QStringLiteral("0|Width and Height must both be at least 1.");
        const QString tooLarge = QStringLiteral("0|Width and Height must both be less than 4000.");
        // The rows stand on both sides of the limits: 3999 passes and 4000 does not; 100.9 is cut
        // to 100 and passes, while 0.5 is cut to 0 and is too small, like an empty field.
        QTest::newRow("largest") << "3999"
                                 << "3999" << QString() << QSize(3999, 3999);
        QTest::newRow("fraction truncated") << "100.9"
                                            << "50" << QString() << QSize(100, 50);
        QTest::newRow("unchanged") << "30"
                                   << "20" << QString() << QSize(30, 20);
        QTest::newRow("width 4000") << "4000"
                                    << "20" << tooLarge << QSize();
        QTest::newRow("height 4000") << "20"
                                     << "4000" << tooLarge << QSize();
        QTest::newRow("half a pixel") << "0.5"
                                      << "20" << tooSmall << QSize();
        QTest::newRow("empty") << ""
                               << "20" << tooSmall << QSize();
        // Both sides are out of range here, and the message about the minimum has to win over the
        // one about the maximum.
        QTest::newRow("small first") << "0"
                                     << "5000" << tooSmall << QSize();
    }
    void resizeGivesTheTypedSize()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QString, message);
        QFETCH(QSize, size);
        frmImageSize &d = Shown(30, 20);
        // With the box ticked, setting one field would rewrite the other and the row's two values
        // would not stand together.
        d.keepProportionsBox->setChecked(false);
        d.widthField->setText(width);
        d.heightField->setText(height);
        // Announced before the click, because the message comes up while the click is being
        // handled.
        if (!message.isEmpty())
            ui->expectMessage();
        d.resizeButton->click();
        if (message.isEmpty()) {
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QCOMPARE(d.ChosenSize(), std::optional<QSize>(size));
        } else {
            QCOMPARE(ui->messages.last(), message);
            // A refusal leaves the dialog open with the typed text still in place, so the entry
            // can be corrected, and gives no size.
            QVERIFY(d.isVisible());
            QCOMPARE(d.widthField->text(), width);
            QVERIFY(!d.ChosenSize());
        }
    }

    void everyWayOutButResizeGivesNoSize()
    {
        frmImageSize &d = Shown(30, 20);
        d.cancelButton->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(!d.ChosenSize());

        // A fresh dialog for each way out, so the empty result of one cannot stand in for the
        // next.
        frmImageSize &escaped = Shown(30, 20);
        QTest::keyClick(&escaped, Qt::Key_Escape);
        QVERIFY(!escaped.ChosenSize());

        frmImageSize &closed = Shown(30, 20);
        closed.close();
        QVERIFY(!closed.ChosenSize());
    }

    void aSizeWithoutPixelsIsRefused()
    {
        // Each side is 0 once while the other is valid, so a check of one side alone would not
        // pass. (-1, -1) is what a default QSize holds.
        for (const QSize size : {QSize(0, 20), QSize(30, 0), QSize(-1, -1)})
            QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, frmImageSize{size});
    }
};

QUENDREL_TEST_MAIN(ImageSizeTest)
#include "image_size_qtest.moc"
