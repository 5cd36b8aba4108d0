/*
 * Drives the angle dialog with real key presses and clicks, either directly or through
 * AskRotateDegrees with a scripted modal step. The typed angle exists only once the entry has been
 * accepted; before that typedDegrees is empty. A blank field is refused with a message, and Escape
 * or a close request leaves the dialog open, so accepting an entry is the one way out these tests
 * find.
 */
#include "support/DialogInput.h"
#include "support/ScriptedUiTest.h"
#include "support/TestEnvironment.h"

#include "stereo_pair/frmRotateDegree.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <optional>

class RotateDegreeTest : public ScriptedUiTest
{
    Q_OBJECT

private slots:
    void opensAtZeroSelectedAndReturnAcceptsIt()
    {
        frmRotateDegree dialog;
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Rotate Degrees"));
        QCOMPARE(dialog.degreesField->selectedText(), QStringLiteral("0"));
        QCOMPARE(dialog.focusWidget(), dialog.degreesField);
        // The field already shows 0, yet there is no typed value until Return accepts it; the
        // value is taken on acceptance, not read live from the field.
        QVERIFY(!dialog.typedDegrees());
        QTest::keyClick(dialog.degreesField, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.typedDegrees(), std::optional<double>(0.0));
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
        // Text that is no number is accepted and counts as 0, unlike a blank entry, which is
        // refused.
        QTest::newRow("no number") << "ten" << 0.0;
    }

    void rotateHandsBackTheTypedAngle()
    {
        QFETCH(QString, typed);
        QFETCH(double, degrees);
        // Starts at a value that is not Accepted, so the last check fails if the scripted step
        // never runs.
        int result = -1;
        // The step must be registered before AskRotateDegrees opens the dialog. It keeps the
        // dialog's result in a local as well, because the caller gets back only the angle.
        ui->expectModal([&](QDialog &dialog) {
            auto &rotate = static_cast<frmRotateDegree &>(dialog);
            rotate.show();
            TypeOver(rotate.degreesField, typed);
            QTest::mouseClick(rotate.rotateButton, Qt::LeftButton);
            result = rotate.result();
            return result;
        });
        QCOMPARE(AskRotateDegrees(nullptr), std::optional<double>(degrees));
        QCOMPARE(result, int(QDialog::Accepted));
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
        frmRotateDegree dialog;
        dialog.show();
        dialog.degreesField->setText(typed);
        // The message has to be announced before the click that brings it up.
        ui->expectMessage();
        QTest::mouseClick(dialog.rotateButton, Qt::LeftButton);
        QCOMPARE(ui->messages, QStringList{QStringLiteral("0|Please enter a degree.")});
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.degreesField->text(), typed);
        // The refused entry must leave no value behind, and the field keeps its text for the user
        // to correct.
        QVERIFY(!dialog.typedDegrees());

        // The same dialog must still work after a refusal: a valid entry now closes it and gives
        // 10.
        TypeOver(dialog.degreesField, QStringLiteral("10"));
        QTest::keyClick(dialog.degreesField, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.typedDegrees(), std::optional<double>(10.0));
    }

    void escapeAndCloseRequestsDoNotEndIt()
    {
        frmRotateDegree dialog;
        dialog.show();
        QTest::keyClick(dialog.degreesField, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        // close() returns false when the dialog turns the request down, and the dialog must also
        // still be on screen.
        QVERIFY(!dialog.close());
        QVERIFY(dialog.isVisible());
    }

    void everyShowingStartsAtZero()
    {
        {
            // The inner scope destroys the first dialog after 45 was accepted, so a 45 in the
            // second could only come from state kept outside the dialog.
            frmRotateDegree first;
            first.degreesField->setText(QStringLiteral("45"));
            QTest::mouseClick(first.rotateButton, Qt::LeftButton);
        }
        frmRotateDegree second;
        QCOMPARE(second.degreesField->text(), QStringLiteral("0"));
    }
};

QUENDREL_TEST_MAIN(RotateDegreeTest)
#include "rotate_degree_qtest.moc"
