#include "support/DialogInput.h"
#include "support/ScriptedUiTest.h"
#include "support/TestEnvironment.h"

#include "app/Module1.h"
#include "stereo_pair/frmCompressionQuality.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <functional>
#include <limits>

class CompressionQualityTest : public ScriptedUiTest
{
    Q_OBJECT

private:
    /// Hands `quality` to the dialog as the window does, lets `user` act on it, and gives the quality
    /// the window keeps afterwards.
    int chooseQuality(double quality, const std::function<void(frmCompressionQuality &)> &user)
    {
        return ValueThroughDialog(ui, quality, user);
    }

private slots:
    void opensAtTheQualityHandedIn_data()
    {
        QTest::addColumn<double>("handedIn");
        QTest::addColumn<int>("slider");
        QTest::newRow("100") << 100.0 << 100;
        QTest::newRow("truncated") << 55.9 << 55;
        QTest::newRow("1 shows its number") << 1.0 << 1;
        QTest::newRow("above the range") << 250.0 << 100;
        QTest::newRow("below the range") << 0.0 << 1;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 100;
    }

    void opensAtTheQualityHandedIn()
    {
        QFETCH(double, handedIn);
        QFETCH(int, slider);
        Module1::gDouble = handedIn;
        frmCompressionQuality dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Compression Quality"));
        QCOMPARE(dialog.Slider1->value(), slider);
        QCOMPARE(dialog.lblValue->text(), QString::number(slider));
    }

    void okKeepsTheSliderValueTruncated()
    {
        QCOMPARE(
            chooseQuality(55.9,
                          [](frmCompressionQuality &dialog) { QTest::mouseClick(dialog.PushButton1, Qt::LeftButton); }),
            55);
        QCOMPARE(chooseQuality(100,
                               [](frmCompressionQuality &dialog) {
                                   dialog.Slider1->triggerAction(QAbstractSlider::SliderPageStepSub);
                                   QCOMPARE(dialog.lblValue->text(), QStringLiteral("80"));
                                   QTest::keyClick(dialog.Slider1, Qt::Key_Return);
                               }),
                 80);
    }

    void cancelAndEscapeKeepTheQualityHandedIn()
    {
        QCOMPARE(chooseQuality(70,
                               [](frmCompressionQuality &dialog) {
                                   dialog.Slider1->setValue(12);
                                   QCOMPARE(dialog.lblValue->text(), QStringLiteral("12"));
                                   QTest::mouseClick(dialog.PushButton2, Qt::LeftButton);
                               }),
                 70);
        QCOMPARE(chooseQuality(70,
                               [](frmCompressionQuality &dialog) {
                                   dialog.Slider1->setValue(12);
                                   QTest::keyClick(dialog.Slider1, Qt::Key_Escape);
                               }),
                 70);
    }

    void theNumberFollowsTheSliderWhileItIsDragged()
    {
        Module1::gDouble = 50;
        frmCompressionQuality dialog;
        QVERIFY(dialog.Slider1->hasTracking());
        dialog.Slider1->setSliderDown(true);
        dialog.Slider1->setSliderPosition(63);
        QCOMPARE(dialog.lblValue->text(), QStringLiteral("63"));
        dialog.Slider1->setSliderDown(false);
    }
};

QUENDREL_TEST_MAIN(CompressionQualityTest)
#include "compression_quality_qtest.moc"
