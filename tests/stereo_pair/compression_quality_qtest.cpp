/*
 * Tests the quality dialog in two ways: built directly, to see what it shows for a given number,
 * and through AskCompressionQuality, to see what a user's answer turns into. In the second way the
 * scripted user is queued first, then the call opens the dialog and the script acts on it.
 * Starting numbers outside 1 to 100 are expected to land on the nearer end, and a dialog left by
 * Cancel or Escape must give an empty optional.
 */
#include "support/ScriptedUiServices.h"
#include "support/ScriptedUiTest.h"
#include "support/TestEnvironment.h"

#include "stereo_pair/frmCompressionQuality.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <functional>
#include <limits>
#include <optional>

class CompressionQualityTest : public ScriptedUiTest
{
    Q_OBJECT

private:
    /// Opens the dialog at `quality` as the window does, lets `user` act on it while it shows, and gives
    /// its answer.
    std::optional<int> chooseQuality(int quality, const std::function<void(frmCompressionQuality &)> &user)
    {
        // The script has to be queued before AskCompressionQuality runs, because that call needs
        // its answer before it can return.
        ui->expectModal([&](QDialog &dialog) {
            auto &shown = static_cast<frmCompressionQuality &>(dialog);
            shown.show();
            user(shown);
            // The dialog's own result goes back instead of a fixed code, so a click or key that
            // failed to accept or reject the dialog shows up in the answer.
            return shown.result();
        });
        return AskCompressionQuality(nullptr, quality);
    }

private slots:
    void opensAtTheQualityHandedIn_data()
    {
        QTest::addColumn<int>("handedIn");
        QTest::addColumn<int>("slider");
        QTest::newRow("100") << 100 << 100;
        QTest::newRow("55") << 55 << 55;
        QTest::newRow("1 shows its number") << 1 << 1;
        QTest::newRow("above the range") << 250 << 100;
        QTest::newRow("below the range") << 0 << 1;
        // The integer limits check that pulling a number into the range needs no arithmetic that
        // could overflow.
        QTest::newRow("largest integer") << std::numeric_limits<int>::max() << 100;
        QTest::newRow("smallest integer") << std::numeric_limits<int>::min() << 1;
    }

    void opensAtTheQualityHandedIn()
    {
        QFETCH(int, handedIn);
        QFETCH(int, slider);
        frmCompressionQuality dialog(handedIn);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Compression Quality"));
        QCOMPARE(dialog.qualitySlider->value(), slider);
        QCOMPARE(dialog.lblValue->text(), QString::number(slider));
        QVERIFY(!dialog.chosenQuality());
    }

    void okGivesTheSliderValue()
    {
        QCOMPARE(chooseQuality(
                     55, [](frmCompressionQuality &dialog) { QTest::mouseClick(dialog.okButton, Qt::LeftButton); }),
                 std::optional<int>(55));
        QCOMPARE(chooseQuality(100,
                               [](frmCompressionQuality &dialog) {
                                   // One page step is 20, so the slider goes from 100 to 80, and
                                   // Return must then hand back 80.
                                   dialog.qualitySlider->triggerAction(QAbstractSlider::SliderPageStepSub);
                                   QCOMPARE(dialog.lblValue->text(), QStringLiteral("80"));
                                   QTest::keyClick(dialog.qualitySlider, Qt::Key_Return);
                               }),
                 std::optional<int>(80));
        QCOMPARE(chooseQuality(
                     1000, [](frmCompressionQuality &dialog) { QTest::mouseClick(dialog.okButton, Qt::LeftButton); }),
                 std::optional<int>(100));
    }

    void cancelAndEscapeGiveNothing()
    {
        const std::optional<int> cancelled = chooseQuality(70, [](frmCompressionQuality &dialog) {
            // Moved off 70 first, so neither the starting number nor the new one may come back.
            dialog.qualitySlider->setValue(12);
            QCOMPARE(dialog.lblValue->text(), QStringLiteral("12"));
            QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);
        });
        QVERIFY(!cancelled);
        const std::optional<int> escaped = chooseQuality(70, [](frmCompressionQuality &dialog) {
            dialog.qualitySlider->setValue(12);
            QTest::keyClick(dialog.qualitySlider, Qt::Key_Escape);
        });
        QVERIFY(!escaped);
    }

    void theNumberFollowsTheSliderWhileItIsDragged()
    {
        frmCompressionQuality dialog(50);
        QVERIFY(dialog.qualitySlider->hasTracking());
        // Holding the slider down imitates a drag. Without tracking, the value and its label would
        // stay at 50 until the release.
        dialog.qualitySlider->setSliderDown(true);
        dialog.qualitySlider->setSliderPosition(63);
        QCOMPARE(dialog.lblValue->text(), QStringLiteral("63"));
        dialog.qualitySlider->setSliderDown(false);
    }
};

QUENDREL_TEST_MAIN(CompressionQualityTest)
#include "compression_quality_qtest.moc"
