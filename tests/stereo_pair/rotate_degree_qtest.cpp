#include "support/DialogInput.h"
#include "support/ScriptedUiTest.h"
#include "support/TestEnvironment.h"

#include "app/Module1.h"
#include "stereo_pair/frmRotateDegree.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class RotateDegreeTest : public ScriptedUiTest
{
    Q_OBJECT

private slots:
    void opensAtZeroSelectedAndReturnAcceptsIt()
    {
        Module1::gDouble = 99;
        frmRotateDegree dialog;
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Rotate Degrees"));
        QCOMPARE(dialog.TextField1->selectedText(), QStringLiteral("0"));
        QCOMPARE(dialog.focusWidget(), dialog.TextField1);
        QTest::keyClick(dialog.TextField1, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(Module1::gDouble, 0.0);
    }

    void rotateHandsBackTheTypedAngle_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("degrees");
        QTest::newRow("45") << "45" << 45.0;
        QTest::newRow("-15") << "-15" << -15.0;
        QTest::newRow("no range check") << "370" << 370.0;
        QTest::newRow("spaces around") << " 45 " << 45.0;
        QTest::newRow("fraction") << "2.5" << 2.5;
        QTest::newRow("no number") << "ten" << 0.0;
    }

    void rotateHandsBackTheTypedAngle()
    {
        QFETCH(QString, typed);
        QFETCH(double, degrees);
        ui->expectModal([&](QDialog &dialog) {
            auto &rotate = static_cast<frmRotateDegree &>(dialog);
            rotate.show();
            TypeOver(rotate.TextField1, typed);
            QTest::mouseClick(rotate.PushButton1, Qt::LeftButton);
            return rotate.result();
        });
        frmRotateDegree dialog;
        QCOMPARE(Ui().showModal(dialog), int(QDialog::Accepted));
        QCOMPARE(Module1::gDouble, degrees);
    }

    void blankEntryAsksForADegreeAndStaysOpen_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << "";
        QTest::newRow("spaces") << "   ";
    }

    void blankEntryAsksForADegreeAndStaysOpen()
    {
        QFETCH(QString, typed);
        Module1::gDouble = 7;
        frmRotateDegree dialog;
        dialog.show();
        dialog.TextField1->setText(typed);
        ui->expectMessage();
        QTest::mouseClick(dialog.PushButton1, Qt::LeftButton);
        QCOMPARE(ui->messages, QStringList{QStringLiteral("0|Please enter a degree.")});
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.TextField1->text(), typed);
        QCOMPARE(Module1::gDouble, 7.0);

        TypeOver(dialog.TextField1, QStringLiteral("10"));
        QTest::keyClick(dialog.TextField1, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(Module1::gDouble, 10.0);
    }

    void escapeAndCloseRequestsDoNotEndIt()
    {
        frmRotateDegree dialog;
        dialog.show();
        QTest::keyClick(dialog.TextField1, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.close());
        QVERIFY(dialog.isVisible());
    }

    void everyShowingStartsAtZero()
    {
        {
            frmRotateDegree first;
            first.TextField1->setText(QStringLiteral("45"));
            QTest::mouseClick(first.PushButton1, Qt::LeftButton);
        }
        frmRotateDegree second;
        QCOMPARE(second.TextField1->text(), QStringLiteral("0"));
    }
};

QUENDREL_TEST_MAIN(RotateDegreeTest)
#include "rotate_degree_qtest.moc"
