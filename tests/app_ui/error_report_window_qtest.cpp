/*
 * Checks how an error turns into something the user sees. ShowErrorReport is run against scripted
 * services, which hand the modal dialog to a callback for inspection, make it fail so that the
 * message box takes over, or fail in both places. The remaining tests show frmError directly and
 * drive its buttons, keys and focus with simulated input, watching the finished signal to learn
 * whether the window closed.
 */
#include "app/Exceptions.h"
#include "app_ui/frmError.h"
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

// An error with two details, enough to show in which order the report lists them.
class ReportedError : public OutOfBoundsException
{
public:
    ReportedError() : OutOfBoundsException(QString(), {QStringLiteral("A"), QStringLiteral("B")}) {}
};

// The details come out last first, each followed by ***, so the list A, B reads B***A***.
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
    // Kept out of the private slots because Qt Test runs each of those as a test. A check that
    // fails in here marks the running test as failed but returns only from this helper, so the
    // caller carries on.
    void checkWindow(QDialog &dialog)
    {
        auto *window = qobject_cast<frmError *>(&dialog);
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Error Message"));
        QCOMPARE(window->size(), QSize(540, 372));
        // Equal limits keep the user from resizing the window, which the fixed positions below
        // depend on.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QVERIFY(!(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(window->reportField->toPlainText(), Report);
        QVERIFY(window->reportField->isReadOnly());
        // The controls keep a margin of 20 in a window 540 wide: the report spans 20 to 520, Copy
        // starts at 20, and Close ends at 440 + 80 = 520. The buttons end at 330 + 22 = 352, again
        // 20 above the bottom edge at 372.
        QCOMPARE(window->reportField->geometry(), QRect(20, 14, 500, 258));
        QCOMPARE(window->reportField->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(window->noticeLabel->geometry(), QRect(20, 284, 500, 34));
        QCOMPARE(window->noticeLabel->text(),
                 QStringLiteral("If you receive this error message box, please copy the above error and send it to "
                                "us along with what appeared to cause the error."));
        // The whole notice fits its two lines, not cut off at the bottom.
        QVERIFY(QFontMetrics(window->noticeLabel->font())
                    .boundingRect(QRect(0, 0, 500, 0), Qt::TextWordWrap | Qt::AlignCenter, window->noticeLabel->text())
                    .height() <= 34);
        QCOMPARE(window->copyButton->text(), QStringLiteral("Copy"));
        QCOMPARE(window->copyButton->geometry(), QRect(20, 330, 80, 22));
        QCOMPARE(window->closeButton->text(), QStringLiteral("Close"));
        QCOMPARE(window->closeButton->geometry(), QRect(440, 330, 80, 22));
        QVERIFY(window->closeButton->isDefault());
    }

private slots:
    void showsTheReportInTheErrorWindow()
    {
        auto *ui = ScriptedUiServices::Install();
        // Set inside the callback, since checks in a callback that never ran would go missing
        // without a failure.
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
        window.reportField->setPlainText(Report);
        // Selects positions 2 to 6, the characters "ror:" of "Error:". A copy that followed the
        // selection would put only those on the clipboard instead of the whole report.
        QTextCursor cursor = window.reportField->textCursor();
        cursor.setPosition(2);
        cursor.setPosition(6, QTextCursor::KeepAnchor);
        window.reportField->setTextCursor(cursor);
        // A known text beforehand, so that a button doing nothing cannot pass on a report left on
        // the clipboard earlier.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QSignalSpy finished(&window, &QDialog::finished);

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(window.copyButton, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), Report);
        // QDialog emits finished whenever it is accepted or rejected, so a count of 0 shows that
        // Copy did neither.
        QCOMPARE(finished.count(), 0);
        QVERIFY(window.isVisible());
    }

    void tabGoesFromTheReportToCopyToClose()
    {
        frmError window;
        window.show();
        // Waits for activation and not just exposure, because QApplication::focusWidget reports a
        // widget only once its window is active.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.reportField->setFocus();
        QCOMPARE(QApplication::focusWidget(), window.reportField);
        // An editable QPlainTextEdit by default keeps Tab as a character of its text, so this step
        // also shows that the report field lets the key move the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window.copyButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window.closeButton);
    }

    void closeReturnAndEscapeCloseTheWindow_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Close") << 0;
        QTest::newRow("Return in the report") << 1;
        QTest::newRow("Escape") << 2;
    }

    void closeReturnAndEscapeCloseTheWindow()
    {
        QFETCH(int, how);
        frmError window;
        window.reportField->setPlainText(Report);
        QSignalSpy finished(&window, &QDialog::finished);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The key goes to the report field first, so the test covers the harder path: the field
        // must leave Return and Escape unused for them to reach the dialog, where Return presses
        // the default button and Escape rejects.
        window.reportField->setFocus();
        if (how == 0)
            QTest::mouseClick(window.closeButton, Qt::LeftButton);
        else
            QTest::keyClick(window.reportField, how == 1 ? Qt::Key_Return : Qt::Key_Escape);
        // Exactly one signal, so a single click or key does not finish the dialog twice.
        QCOMPARE(finished.count(), 1);
        QVERIFY(!window.isVisible());
    }

    void aWindowThatFailsGivesWayToAMessageBox()
    {
        auto *ui = ScriptedUiServices::Install();
        // The return type is spelled out because a body that only throws would be deduced as
        // returning void.
        ui->expectModal([](QDialog &) -> int { throw std::runtime_error("no window"); });
        ui->expectMsgBox();
        ShowErrorReport(ReportedError());
        QVERIFY2(ui->done(), qPrintable(ui->report()));
        // The message box carries the same text as the window would have, so nothing of the report
        // is lost in the fallback.
        QCOMPARE(ui->messages, QStringList{QStringLiteral("msgbox|") + Report});
    }

    void aReportThatCannotBeShownAtAllIsDropped()
    {
        // Replaces the scripted services with ones whose window and message box both throw,
        // leaving ShowErrorReport no way to show anything.
        SetUiServices(std::make_unique<FailingUi>());
        // The outcome is only noted here and checked at the end. A failing QVERIFY returns at
        // once, which would leave the failing services in place for whatever runs next.
        bool threw = false;
        try {
            ShowErrorReport(ReportedError());
        } catch (...) {
            threw = true;
        }
        ScriptedUiServices::Install();
        QVERIFY(!threw);
    }
};

QUENDREL_TEST_MAIN(ErrorReportWindowTest)
#include "error_report_window_qtest.moc"
