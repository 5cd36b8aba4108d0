/*
 * Exercises the caption dialog in two ways: as a local object that is shown and driven directly,
 * and through AskTextToolCaption, whose modal dialog is worked by a callback registered beforehand
 * with ui->expectModal. Slots ending in _data supply rows to the slot of the same name, which Qt
 * Test runs once per row. The outcome is read from the dialog's result code and from an optional
 * caption that holds a value when the caption was set and is empty otherwise.
 */
#include "support/DialogInput.h"
#include "support/ScriptedUiTest.h"
#include "support/TestEnvironment.h"

#include "depth_map/frmTextTool.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Q_OBJECT sits in a source file here, so the generated .moc has to be included after the class;
// without it the build lacks the meta-object through which Qt Test finds the slots.
class TextToolTest : public ScriptedUiTest
{
    Q_OBJECT

private slots:
    void opensEmptyWithItsTitleAndButtons()
    {
        frmTextTool dialog;
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Text Tool Caption"));
        QCOMPARE(dialog.size(), QSize(356, 90));
        QCOMPARE(dialog.captionLabel->text(), QStringLiteral("Caption"));
        QCOMPARE(dialog.captionField->text(), QString());
        QCOMPARE(dialog.focusWidget(), dialog.captionField);
        QCOMPARE(dialog.setButton->text(), QStringLiteral("&Set"));
        QCOMPARE(dialog.cancelButton->text(), QStringLiteral("&Cancel"));
        // In the 356-wide dialog Set ends at 256 + 80 = 336, which leaves 20 at the right, the
        // same margin Cancel has at the left.
        QCOMPARE(dialog.setButton->geometry(), QRect(256, 52, 80, 22));
        QCOMPARE(dialog.cancelButton->geometry(), QRect(20, 52, 80, 22));
        QVERIFY(dialog.setButton->isDefault());
        QVERIFY(!dialog.chosenCaption());
    }

    void setHandsBackTheTrimmedCaption_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("caption");
        QTest::newRow("plain") << "Near"
                               << "Near";
        // Trimming takes the outer blanks alone: the two spaces between the words must survive.
        QTest::newRow("blanks around") << "   two  words "
                                       << "two  words";
        QString longCaption(500, u'x');
        QTest::newRow("long") << longCaption << longCaption;
    }

    void setHandsBackTheTrimmedCaption()
    {
        QFETCH(QString, typed);
        QFETCH(QString, caption);
        // -1 is neither Accepted nor Rejected, so a handler that never ran fails the comparison
        // below.
        int shownResult = -1;
        // Registered before the ask, since the typing and the click have to happen while
        // AskTextToolCaption is still running.
        ui->expectModal([&](QDialog &dialog) {
            auto &text = static_cast<frmTextTool &>(dialog);
            text.show();
            TypeOver(text.captionField, typed);
            QTest::mouseClick(text.setButton, Qt::LeftButton);
            shownResult = text.result();
            return shownResult;
        });
        const std::optional<QString> chosen = AskTextToolCaption(nullptr);
        QCOMPARE(shownResult, int(QDialog::Accepted));
        QVERIFY(chosen.has_value());
        QCOMPARE(*chosen, caption);
    }

    void aBlankCaptionAsksAgainAndKeepsTheDialogOpen_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << "";
        QTest::newRow("spaces") << "   ";
    }

    void aBlankCaptionAsksAgainAndKeepsTheDialogOpen()
    {
        QFETCH(QString, typed);
        frmTextTool dialog;
        dialog.show();
        dialog.captionField->setText(typed);
        ui->expectMessage();
        QTest::mouseClick(dialog.setButton, Qt::LeftButton);
        // Comparing the whole list also proves that exactly one message appeared.
        QCOMPARE(ui->messages, QStringList{QStringLiteral("0|Please enter a caption for the text tool.")});
        QVERIFY(dialog.isVisible());
        // The field keeps its three spaces, so the check for a blank caption must not write a
        // trimmed text back.
        QCOMPARE(dialog.captionField->text(), typed);
        QVERIFY(!dialog.chosenCaption());
        QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QVERIFY(!dialog.chosenCaption());
    }

    void returnSetsAndEscapeOrTheWindowManagerCancels_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<int>("result");
        QTest::newRow("Return") << "return" << true << int(QDialog::Accepted);
        QTest::newRow("Escape") << "escape" << false << int(QDialog::Rejected);
        QTest::newRow("window manager") << "close" << false << int(QDialog::Rejected);
    }

    void returnSetsAndEscapeOrTheWindowManagerCancels()
    {
        QFETCH(QString, how);
        QFETCH(bool, answered);
        QFETCH(int, result);
        frmTextTool dialog;
        dialog.show();
        QTest::keyClicks(dialog.captionField, QStringLiteral("Tall"));
        // Return goes to the field, not to Set; it is accepted because Set is the default button.
        if (how == QLatin1String("return"))
            QTest::keyClick(dialog.captionField, Qt::Key_Return);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(dialog.captionField, Qt::Key_Escape);
        else
            dialog.close();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), result);
        QCOMPARE(dialog.chosenCaption().has_value(), answered);
        if (answered)
            QCOMPARE(*dialog.chosenCaption(), QStringLiteral("Tall"));
    }

    void aCancelledAskGivesNothing()
    {
        ui->expectModal([](QDialog &dialog) {
            auto &text = static_cast<frmTextTool &>(dialog);
            text.show();
            // With a usable text in the field, the empty answer can come from cancelling but not
            // from a blank caption.
            TypeOver(text.captionField, QStringLiteral("never"));
            QTest::mouseClick(text.cancelButton, Qt::LeftButton);
            return text.result();
        });
        QVERIFY(!AskTextToolCaption(nullptr));
    }
};

QUENDREL_TEST_MAIN(TextToolTest)
#include "text_tool_qtest.moc"
