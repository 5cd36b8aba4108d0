/*
 * Checks the dialog in which a slider offset is typed as a number. Most tests go through
 * editOffset, which scripts the user's part, opens the dialog through AskScrollOffset and records
 * the typed number before the dialog is gone. Accepting gives that number cut to an int; Cancel
 * and Escape give nothing, which is different from an offset of 0.
 */
#include "support/DialogInput.h"
#include "support/ScriptedUiTest.h"
#include "support/TestEnvironment.h"

#include "stereo_pair/frmScrollOffset.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <limits>
#include <optional>

class ScrollOffsetTest : public ScriptedUiTest
{
    Q_OBJECT

private:
    /// The number the dialog took as typed, from the last editOffset.
    std::optional<double> typed;

    /// Opens the dialog at `offset` as the window does, lets `user` act on it while it shows, and gives
    /// the offset the window then sets its slider to, if any.
    std::optional<int> editOffset(int offset, const std::function<void(frmScrollOffset &)> &user)
    {
        // Cleared first, so that a number from an earlier call in the same test cannot pass for
        // this one.
        typed.reset();
        ui->expectModal([&](QDialog &dialog) {
            auto &shown = static_cast<frmScrollOffset &>(dialog);
            shown.show();
            user(shown);
            // Read after the user's action but while the dialog still exists. AskScrollOffset
            // returns only the int, so the number before truncation can be seen nowhere else.
            typed = shown.typedOffset();
            return shown.result();
        });
        // Opens the dialog and so runs the step registered above; the two must stay in this order.
        return AskScrollOffset(nullptr, offset);
    }

private slots:
    void opensWithTheOffsetSelectedInTheFocusedField_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("shown");
        QTest::newRow("-7") << -7 << "-7";
        QTest::newRow("0") << 0 << "0";
        QTest::newRow("400") << 400 << "400";
    }

    void opensWithTheOffsetSelectedInTheFocusedField()
    {
        QFETCH(int, offset);
        QFETCH(QString, shown);
        frmScrollOffset dialog(offset);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Scroll Offset"));
        QCOMPARE(dialog.offsetField->text(), shown);
        // The whole text is selected, so that the first key typed replaces the old offset.
        QCOMPARE(dialog.offsetField->selectedText(), shown);
        QCOMPARE(dialog.focusWidget(), dialog.offsetField);
        // The offset shown at opening does not count as typed until it is accepted.
        QVERIFY(!dialog.typedOffset());
    }

    void returnAtOnceHandsBackTheSameOffset()
    {
        const std::optional<int> offset = editOffset(12, [](frmScrollOffset &dialog) {
            QCOMPARE(dialog.offsetField->text(), QStringLiteral("12"));
            QTest::keyClick(dialog.offsetField, Qt::Key_Return);
        });
        QCOMPARE(offset, std::optional<int>(12));
    }

    void okHandsBackTheTypedNumberTruncated_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("handedBack");
        QTest::addColumn<int>("offset");
        QTest::newRow("30") << "30" << 30.0 << 30;
        // Cut towards zero: rounding down would give -4 here.
        QTest::newRow("-3.5") << "-3.5" << -3.5 << -3;
        QTest::newRow("-40") << "-40" << -40.0 << -40;
        QTest::newRow("7.9") << "7.9" << 7.9 << 7;
        // An empty field is accepted as 0; it neither keeps the 12 the dialog opened with nor is
        // refused.
        QTest::newRow("empty") << "" << 0.0 << 0;
        QTest::newRow("no number") << "left" << 0.0 << 0;
        // The number is kept as typed, but the offset stops at the largest int instead of
        // overflowing.
        QTest::newRow("beyond an integer") << "99999999999" << 99999999999.0 << std::numeric_limits<int>::max();
    }

    void okHandsBackTheTypedNumberTruncated()
    {
        QFETCH(QString, typed);
        QFETCH(double, handedBack);
        QFETCH(int, offset);
        const std::optional<int> result = editOffset(12, [&](frmScrollOffset &dialog) {
            TypeOver(dialog.offsetField, typed);
            QTest::mouseClick(dialog.okButton, Qt::LeftButton);
        });
        // The QString fetched from the table hides the member of the same name, hence this->.
        QCOMPARE(this->typed, std::optional<double>(handedBack));
        QCOMPARE(result, std::optional<int>(offset));
    }

    void cancelAndEscapeHandBackNothing()
    {
        std::optional<int> offset = editOffset(12, [](frmScrollOffset &dialog) {
            // A different number is typed before leaving, so the test shows that an edit is
            // dropped and not merely that nothing was entered.
            TypeOver(dialog.offsetField, QStringLiteral("30"));
            QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);
        });
        QVERIFY(!offset);
        QVERIFY(!typed);
        // Runs through editOffset again, which resets the recorded number, so the second check
        // does not rest on the Cancel round.
        offset = editOffset(-25, [](frmScrollOffset &dialog) {
            TypeOver(dialog.offsetField, QStringLiteral("30"));
            QTest::keyClick(dialog.offsetField, Qt::Key_Escape);
        });
        QVERIFY(!offset);
        QVERIFY(!typed);
    }
};

QUENDREL_TEST_MAIN(ScrollOffsetTest)
#include "scroll_offset_qtest.moc"
