// An error thrown where Qt calls our code (a menu item, a button, an event handler, a timer, a window's
// work and what it held back) is reported there through the error window, and the program goes on:
// nothing crosses Qt's frames to the application's last net.
#include "support/ScriptedUiServices.h"
#include "support/ScriptedUiTest.h"
#include "support/TestEnvironment.h"

#include "app/Exceptions.h"
#include "app_ui/MenuBarBuilder.h"
#include "app_ui/ReportingErrors.h"
#include "app_ui/WindowCanvas.h"
#include "app_ui/WindowWork.h"
#include "app_ui/WorkWindow.h"
#include "app_ui/frmError.h"

#include <QApplication>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>

namespace {

/// The application's last net, counting what reaches it.
class WatchedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    // Static, so the tests can read it without the application object; each test sets it back to 0
    // before it starts.
    static inline int escaped = 0;

    bool notify(QObject *receiver, QEvent *event) override
    {
        // Qt delivers its events through here, so an exception that a handler lets out arrives at
        // this catch. It is counted instead of ending the program, which leaves the test able to
        // report it.
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            ++escaped;
        }
        // Reached only after an exception; the event counts as handled.
        return true;
    }
};

// The one error used throughout, whose type gives the report heading that ExpectReport looks for.
void Fail()
{
    throw OutOfBoundsException(QStringLiteral("failed"));
}

/// A work window whose every entry from Qt fails while `failing` is set.
class FailingWindow : public WorkWindow
{
public:
    FailingWindow()
    {
        SetContentSize(QSize(200, 120), false);
        // The menu item and the canvas get their handlers bare, while the button and the timer
        // wrap theirs in Reporting. For the bare ones the catching has to happen on the side that
        // calls them.
        QMenu *menu = MenuBarBuilder::AddMenu(menuBar(), QStringLiteral("FileMenu"), QStringLiteral("&File"));
        MenuBarBuilder::AddItem(menu, QStringLiteral("mnuFail"), QStringLiteral("Fail"), QString(),
                                [this] { Check(); });
        button = new QPushButton(QStringLiteral("Fail"), centralWidget());
        button->setGeometry(10, 10, 80, 22);
        connect(button, &QPushButton::clicked, this, Reporting([this] { Check(); }));
        canvas = new WindowCanvas(centralWidget());
        canvas->setGeometry(10, 40, 100, 60);
        canvas->Paint = [this](QPainter &) { Check(); };
        // While failing, the press throws before it can be claimed; otherwise it is claimed by
        // returning true.
        canvas->MouseDown = [this](int, int) {
            Check();
            return true;
        };
        timer = new QTimer(this);
        // One start gives one timeout and so one error, and the timer turning inactive tells a
        // test that it has fired.
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, Reporting([this] { Check(); }));
    }

    // The shared point of failure: each handler calls it, so one flag switches them between
    // throwing and doing nothing.
    void Check() const
    {
        if (failing)
            Fail();
    }

    // Starts false so that the window can be built, shown and painted for the first time without
    // an error.
    bool failing = false;
    QPushButton *button;
    WindowCanvas *canvas;
    QTimer *timer;

protected:
    bool Event_CancelClose(bool appQuitting) override
    {
        // Throws before the base class decides anything, so the close request is left without an
        // answer and the window is expected to stay.
        Check();
        return WorkWindow::Event_CancelClose(appQuitting);
    }
    void forgetWindow() override {}
};

} // namespace

class ReportedErrorsTest : public ScriptedUiTest
{
    Q_OBJECT

private:
    /// Expects the error report of Fail(), once; `shown` tells whether it came.
    void ExpectReport(bool &shown)
    {
        // Cleared now and set only when the dialog arrives. The callback holds a reference, so the
        // caller's variable must live until the report has been shown.
        shown = false;
        ui->expectModal([&shown](QDialog &dialog) {
            const auto *report = qobject_cast<frmError *>(&dialog);
            // The pointer is tested first because another kind of dialog makes the cast null;
            // shown then stays false and the test fails instead of crashing.
            shown = report && report->reportField->toPlainText().startsWith(QStringLiteral("Error: Out of Bounds\n"));
            return int(QDialog::Rejected);
        });
    }

private slots:
    void anErrorIsReportedWhereQtCalledAndTheWindowGoesOn_data()
    {
        // Each lambda has a type of its own, while a data column holds exactly one type, so the
        // rows wrap theirs in the same std::function.
        QTest::addColumn<std::function<void(FailingWindow &)>>("enter");
        QTest::newRow("menu item") << std::function<void(FailingWindow &)>(
            [](FailingWindow &w) { MenuBarBuilder::Item(w.menuBar(), QStringLiteral("mnuFail"))->trigger(); });
        QTest::newRow("button click") << std::function<void(FailingWindow &)>(
            [](FailingWindow &w) { QTest::mouseClick(w.button, Qt::LeftButton); });
        QTest::newRow("canvas paint") << std::function<void(FailingWindow &)>(
            [](FailingWindow &w) { w.canvas->repaint(); });
        QTest::newRow("canvas press") << std::function<void(FailingWindow &)>(
            [](FailingWindow &w) { QTest::mousePress(w.canvas, Qt::LeftButton); });
        QTest::newRow("close request") << std::function<void(FailingWindow &)>([](FailingWindow &w) { w.close(); });
        QTest::newRow("timer") << std::function<void(FailingWindow &)>([](FailingWindow &w) {
            // A timer started with 0 still fires only from the event loop, which the waiting
            // QTRY_VERIFY keeps running.
            w.timer->start(0);
            QTRY_VERIFY(!w.timer->isActive());
        });
        QTest::newRow("progress of a window's work") << std::function<void(FailingWindow &)>([](FailingWindow &w) {
            WindowWork::Progress progress;
            WindowWork::Run(
                [&progress] {
                    // Sent from inside the work. The pause after it keeps the work going for a
                    // while, so that the progress callback, which fails, is called before the work
                    // is over.
                    progress.Report(1, 2);
                    QThread::msleep(100);
                },
                &progress, [&w](int, int) { w.Check(); });
        });
        QTest::newRow("request held back during a window's work")
            << std::function<void(FailingWindow &)>([](FailingWindow &w) {
                   bool held = false;
                   // Queued before the work begins, so it can run only once events are processed,
                   // which happens while Run waits. There it hands the failing call to AfterWork,
                   // and held records that work was indeed running; without that proof the row
                   // could pass with nothing held back.
                   QTimer::singleShot(0, &w, [&w, &held] {
                       WindowWork::AfterWork(&w, [&w] { w.Check(); });
                       held = WindowWork::IsRunning();
                   });
                   WindowWork::Run([] { QThread::msleep(200); });
                   QVERIFY(held);
                   // The held request runs after the work has ended, so the test waits for the end
                   // and then gives the event loop another 20 ms to deliver it.
                   QTRY_VERIFY(!WindowWork::IsRunning());
                   QTest::qWait(20);
               });
    }

    void anErrorIsReportedWhereQtCalledAndTheWindowGoesOn()
    {
        QFETCH(std::function<void(FailingWindow &)>, enter);
        WatchedApplication::escaped = 0;
        FailingWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Switched on only after the window is exposed, since an error in its first paint would
        // come before any report is expected.
        w.failing = true;
        bool reported = false;
        ExpectReport(reported);
        enter(w);
        // Two separate checks: the expected dialog was used up, and it was the error window with
        // the right heading.
        QVERIFY2(ui->done(), qPrintable(ui->report()));
        QVERIFY(reported);
        QCOMPARE(WatchedApplication::escaped, 0);
        QVERIFY(w.isVisible());
        // The window goes on: the same entry, no longer failing, asks nothing.
        w.failing = false;
        // No dialog is queued this time, so the second entry has to get by without one.
        enter(w);
        // A close request that no longer fails does close the window, so that row alone may end
        // with it hidden.
        QVERIFY(w.isVisible() || QTest::currentDataTag() == QByteArray("close request"));
        QCOMPARE(WatchedApplication::escaped, 0);
    }

    void anErrorWhileAReportIsShownGoesToTheLogNotOverIt()
    {
        // A paint that fails at every repaint, under the report's window, would otherwise stack reports
        // without end.
        WatchedApplication::escaped = 0;
        FailingWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.failing = true;
        int reports = 0;
        // Plays the user looking at the first report. The repaint fails while this callback still
        // runs, which is the moment when a second window could open over the first.
        ui->expectModal([&w, &reports](QDialog &) {
            ++reports;
            // Announced before the repaint that causes it. Qt Test also fails the test if an
            // announced message never comes, so this proves that the second error was logged.
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^An error while an error report was shown: ")));
            // repaint paints at once, whereas update would only queue the paint until after the
            // report had closed.
            w.canvas->repaint();
            return int(QDialog::Rejected);
        });
        // The first error comes from the timer, so the canvas error inside the callback is a
        // second, separate one.
        w.timer->start(0);
        QTRY_VERIFY(!w.timer->isActive());
        QVERIFY2(ui->done(), qPrintable(ui->report()));
        QCOMPARE(reports, 1);
        QCOMPARE(WatchedApplication::escaped, 0);
        // Once the report is gone, the next error is shown again.
        bool reported = false;
        // Shows that the suppression ends with the report: the same canvas failure that was only
        // logged now opens a window.
        ExpectReport(reported);
        w.canvas->repaint();
        QVERIFY2(ui->done(), qPrintable(ui->report()));
        QVERIFY(reported);
    }
};

// Runs the tests under WatchedApplication; with a plain QApplication nothing would count the
// escaped errors.
QUENDREL_TEST_MAIN_WITH(ReportedErrorsTest, WatchedApplication)
#include "reported_errors_qtest.moc"
