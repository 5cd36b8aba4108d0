/*
 * Checks how an exception reaches the user: ShowErrorReport puts its text in a frmError window,
 * falls back to a plain message box when the window fails, and gives up quietly when that fails
 * too. Those tests swap in scripted UI services, whose callback receives the dialog in place of a
 * user; the clipboard, tab order and closing tests show a real frmError and send it input events.
 * The installed services outlive a single test, so one that installs failing services has to put
 * usable ones back.
 */
#include "app/ErrorReport.h"
#include "app/Exceptions.h"
#include "app/frmError.h"
#include "support/ScriptedUiServices.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

namespace {

class ReportedError : public OutOfBoundsException
{
public:
    // The names go in as A, B and Report expects them in reverse, each followed by three
    // asterisks: B***A***.
    ReportedError() : OutOfBoundsException(QString(), {QStringLiteral("A"), QStringLiteral("B")}) {}
};

const QString Report = QStringLiteral("Error: Out of Bounds\nB***A***");

/// A user whose every dialog fails, the plain message box included.
class FailingUi : public ScriptedUiServices
{
public:
    int showModal(QDialog &) override { throw std::runtime_error("no window"); }
    void msgBox(const QString &) override { throw std::runtime_error("no message box"); }
};

} // namespace

class ErrorReportWindowTest : public QObject
{
    Q_OBJECT

private:
    void checkWindow(QDialog &dialog)
    {
        // The cast gives null for another dialog class, and QVERIFY then returns before the
        // members are read. It leaves only this helper, so the caller runs on with the failure
        // recorded.
        auto *window = qobject_cast<frmError *>(&dialog);
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Error Message"));
        QCOMPARE(window->size(), QSize(540, 372));
        // Equal minimum and maximum sizes mean that the user cannot resize the window.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QVERIFY(!(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(window->EditField1->toPlainText(), Report);
        QVERIFY(window->EditField1->isReadOnly());
        QCOMPARE(window->EditField1->geometry(), QRect(20, 14, 500, 258));
        QCOMPARE(window->EditField1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(window->StaticText1->geometry(), QRect(20, 284, 500, 34));
        QCOMPARE(window->StaticText1->text(),
                 QStringLiteral("If you receive this error message box, please copy the above error and send it to "
                                "us along with what appeared to cause the error."));
        // The whole notice fits its two lines, not cut off at the bottom.
        QVERIFY(QFontMetrics(window->StaticText1->font())
                    .boundingRect(QRect(0, 0, 500, 0), Qt::TextWordWrap | Qt::AlignCenter, window->StaticText1->text())
                    .height() <= 34);
        QCOMPARE(window->PushButton1->text(), QStringLiteral("Copy"));
        QCOMPARE(window->PushButton1->geometry(), QRect(20, 330, 80, 22));
        QCOMPARE(window->PushButton2->text(), QStringLiteral("Close"));
        // The right edge lines up with the report's: 440 + 80 = 520 = 20 + 500, which leaves 20
        // pixels to the edge of the 540 wide window.
        QCOMPARE(window->PushButton2->geometry(), QRect(440, 330, 80, 22));
        QVERIFY(window->PushButton2->isDefault());
    }

private slots:
    void showsTheReportInTheErrorWindow()
    {
        auto *ui = ScriptedUiServices::Install();
        // checkWindow runs only inside the callback, so this flag proves that its checks took
        // place.
        bool driven = false;
        ui->expectModal([&](QDialog &dialog) {
            driven = true;
            checkWindow(dialog);
            return int(QDialog::Rejected);
        });
        ShowErrorReport(ReportedError());
        QVERIFY(driven);
        QVERIFY2(ui->done(), qPrintable(ui->report()));
    }

    void copyPutsTheWholeReportOnTheClipboardAndStaysOpen()
    {
        frmError window;
        window.EditField1->setPlainText(Report);
        QTextCursor cursor = window.EditField1->textCursor();
        // Selects only characters 2 to 5, "ror:", so that copying just the selection would give a
        // different text from the whole report.
        cursor.setPosition(2);
        cursor.setPosition(6, QTextCursor::KeepAnchor);
        window.EditField1->setTextCursor(cursor);
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QSignalSpy finished(&window, &QDialog::finished);

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(window.PushButton1, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), Report);
        QCOMPARE(finished.count(), 0);
        QVERIFY(window.isVisible());
    }

    void tabGoesFromTheReportToCopyToClose()
    {
        frmError window;
        window.show();
        // Keyboard focus takes effect only in an active window, so waiting for exposure is not
        // enough here.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.EditField1->setFocus();
        QCOMPARE(QApplication::focusWidget(), window.EditField1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window.PushButton1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window.PushButton2);
    }

    void closeReturnAndEscapeCloseTheWindow_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Close") << 0;
        QTest::newRow("Return in the report") << 1;
        QTest::newRow("Escape") << 2;
    }

    // Runs once for each row, with a fresh window each time. Return is sent to the report and not
    // to a button, so the text area must not swallow it.
    void closeReturnAndEscapeCloseTheWindow()
    {
        QFETCH(int, how);
        frmError window;
        window.EditField1->setPlainText(Report);
        QSignalSpy finished(&window, &QDialog::finished);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.EditField1->setFocus();
        if (how == 0)
            QTest::mouseClick(window.PushButton2, Qt::LeftButton);
        else
            QTest::keyClick(window.EditField1, how == 1 ? Qt::Key_Return : Qt::Key_Escape);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!window.isVisible());
    }

    void aWindowThatFailsGivesWayToAMessageBox()
    {
        auto *ui = ScriptedUiServices::Install();
        ui->expectModal([](QDialog &) -> int { throw std::runtime_error("no window"); });
        ui->expectMsgBox();
        ShowErrorReport(ReportedError());
        QVERIFY2(ui->done(), qPrintable(ui->report()));
        // There is exactly one message, and it holds the same text the window would have shown.
        QCOMPARE(ui->messages, QStringList{QStringLiteral("msgbox|") + Report});
    }

    void aReportThatCannotBeShownAtAllIsDropped()
    {
        SetUiServices(std::make_unique<FailingUi>());
        bool threw = false;
        try {
            ShowErrorReport(ReportedError());
        } catch (...) {
            threw = true;
        }
        // Replaces the failing services before the check, since a failed QVERIFY returns at once
        // and would leave them to later tests.
        ScriptedUiServices::Install();
        QVERIFY(!threw);
    }
};

QUENDREL_TEST_MAIN(ErrorReportWindowTest)
#include "error_report_window_qtest.moc"
