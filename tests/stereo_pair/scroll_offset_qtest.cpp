#include "support/DialogInput.h"
#include "support/ScriptedUiTest.h"
#include "support/TestEnvironment.h"

#include "app/Module1.h"
#include "stereo_pair/frmScrollOffset.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <limits>

class ScrollOffsetTest : public ScriptedUiTest
{
    Q_OBJECT

private:
    /// Hands `offset` to the dialog as the window does, lets `user` act on it, and gives the offset the
    /// window then sets its slider to.
    int editOffset(int offset, const std::function<void(frmScrollOffset &)> &user)
    {
        return ValueThroughDialog(ui, offset, user);
    }

private slots:
    void opensWithTheOffsetSelectedInTheFocusedField()
    {
        Module1::gDouble = -7;
        frmScrollOffset dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Scroll Offset"));
        QCOMPARE(dialog.TextField1->text(), QStringLiteral("-7"));
        QCOMPARE(dialog.TextField1->selectedText(), QStringLiteral("-7"));
        QCOMPARE(dialog.focusWidget(), dialog.TextField1);
    }

    void returnAtOnceHandsBackTheSameOffset()
    {
        const int offset = editOffset(12, [](frmScrollOffset &dialog) {
            QCOMPARE(dialog.TextField1->text(), QStringLiteral("12"));
            QTest::keyClick(dialog.TextField1, Qt::Key_Return);
        });
        QCOMPARE(offset, 12);
    }

    void okHandsBackTheTypedNumberTruncated_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("handedBack");
        QTest::addColumn<int>("offset");
        QTest::newRow("30") << "30" << 30.0 << 30;
        QTest::newRow("-3.5") << "-3.5" << -3.5 << -3;
        QTest::newRow("-40") << "-40" << -40.0 << -40;
        QTest::newRow("7.9") << "7.9" << 7.9 << 7;
        QTest::newRow("empty") << "" << 0.0 << 0;
        QTest::newRow("no number") << "left" << 0.0 << 0;
        QTest::newRow("beyond an integer") << "99999999999" << 99999999999.0 << std::numeric_limits<int>::max();
    }

    void okHandsBackTheTypedNumberTruncated()
    {
        QFETCH(QString, typed);
        QFETCH(double, handedBack);
        QFETCH(int, offset);
        const int result = editOffset(12, [&](frmScrollOffset &dialog) {
            TypeOver(dialog.TextField1, typed);
            QTest::mouseClick(dialog.PushButton1, Qt::LeftButton);
        });
        QCOMPARE(Module1::gDouble, handedBack);
        QCOMPARE(result, offset);
    }

    void cancelAndEscapeLeaveTheOffsetAsHandedIn()
    {
        int offset = editOffset(12, [](frmScrollOffset &dialog) {
            TypeOver(dialog.TextField1, QStringLiteral("30"));
            QTest::mouseClick(dialog.PushButton2, Qt::LeftButton);
        });
        QCOMPARE(offset, 12);
        offset = editOffset(-25, [](frmScrollOffset &dialog) {
            TypeOver(dialog.TextField1, QStringLiteral("30"));
            QTest::keyClick(dialog.TextField1, Qt::Key_Escape);
        });
        QCOMPARE(offset, -25);
    }
};

QUENDREL_TEST_MAIN(ScrollOffsetTest)
#include "scroll_offset_qtest.moc"
