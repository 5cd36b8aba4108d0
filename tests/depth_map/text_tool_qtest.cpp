#include "support/DialogInput.h"
#include "support/ScriptedUiTest.h"
#include "support/TestEnvironment.h"

#include "app/Module1.h"
#include "depth_map/frmTextTool.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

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
        QCOMPARE(dialog.StaticText1->text(), QStringLiteral("Caption"));
        QCOMPARE(dialog.EditField1->text(), QString());
        QCOMPARE(dialog.focusWidget(), dialog.EditField1);
        QCOMPARE(dialog.PushButton1->text(), QStringLiteral("&Set"));
        QCOMPARE(dialog.PushButton2->text(), QStringLiteral("&Cancel"));
        QCOMPARE(dialog.PushButton1->geometry(), QRect(256, 52, 80, 22));
        QCOMPARE(dialog.PushButton2->geometry(), QRect(20, 52, 80, 22));
        QVERIFY(dialog.PushButton1->isDefault());
    }

    void setHandsBackTheTrimmedCaption_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("caption");
        QTest::newRow("plain") << "Near"
                               << "Near";
        QTest::newRow("blanks around") << "   two  words "
                                       << "two  words";
        QString longCaption(500, u'x');
        QTest::newRow("long") << longCaption << longCaption;
    }

    void setHandsBackTheTrimmedCaption()
    {
        QFETCH(QString, typed);
        QFETCH(QString, caption);
        ui->expectModal([&](QDialog &dialog) {
            auto &text = static_cast<frmTextTool &>(dialog);
            text.show();
            TypeOver(text.EditField1, typed);
            QTest::mouseClick(text.PushButton1, Qt::LeftButton);
            return text.result();
        });
        frmTextTool dialog;
        QCOMPARE(Ui().showModal(dialog), int(QDialog::Accepted));
        QCOMPARE(Module1::gString, caption);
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
        Module1::gString = QStringLiteral("earlier");
        frmTextTool dialog;
        dialog.show();
        dialog.EditField1->setText(typed);
        ui->expectMessage();
        QTest::mouseClick(dialog.PushButton1, Qt::LeftButton);
        QCOMPARE(ui->messages, QStringList{QStringLiteral("0|Please enter a caption for the text tool.")});
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.EditField1->text(), typed);
        QCOMPARE(Module1::gString, QStringLiteral("earlier"));
        QTest::mouseClick(dialog.PushButton2, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(Module1::gString, QString());
    }

    void returnSetsAndEscapeOrTheWindowManagerCancels_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("result");
        QTest::newRow("Return") << "return"
                                << "Tall" << int(QDialog::Accepted);
        QTest::newRow("Escape") << "escape"
                                << "" << int(QDialog::Rejected);
        QTest::newRow("window manager") << "close"
                                        << "" << int(QDialog::Rejected);
    }

    void returnSetsAndEscapeOrTheWindowManagerCancels()
    {
        QFETCH(QString, how);
        QFETCH(QString, caption);
        QFETCH(int, result);
        Module1::gString = QStringLiteral("stale");
        frmTextTool dialog;
        dialog.show();
        QTest::keyClicks(dialog.EditField1, QStringLiteral("Tall"));
        if (how == QLatin1String("return"))
            QTest::keyClick(dialog.EditField1, Qt::Key_Return);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(dialog.EditField1, Qt::Key_Escape);
        else
            dialog.close();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), result);
        QCOMPARE(Module1::gString, caption);
    }
};

QUENDREL_TEST_MAIN(TextToolTest)
#include "text_tool_qtest.moc"
