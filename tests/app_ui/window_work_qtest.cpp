#include "app/Exceptions.h"
#include "app/WorkPool.h"
#include "app_ui/WindowWork.h"
#include "support/PoolThreads.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSemaphore>
#include <QSlider>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <thread>

namespace {

/// Long enough that a work still held means the test is broken, not slow.
constexpr int kHeldMs = 30000;

/// Work that keeps its pool thread until the window's thread lets it go, so that what a test does in
/// between happens while the work runs.
class Hold : public QObject
{
public:
    /// On the pool thread: true once let go.
    bool Wait() { return myGo.tryAcquire(1, kHeldMs); }
    void LetGo() { myGo.release(); }
    /// Lets the work go after every event posted so far has been handled.
    void LetGoAfterPostedEvents()
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this] { LetGo(); }, Qt::QueuedConnection);
    }

private:
    QSemaphore myGo;
};

/// Runs `during` on the window's thread once the work has begun (it is then waiting for `hold`), unless
/// the hold is gone by then.
template <class During> void WhileHeld(const Hold &hold, During during)
{
    QTimer::singleShot(0, &hold, during);
}

/// A top-level window with a button, a text field, a slider and a shortcut, counting what reaches them.
class TestWindow : public QWidget
{
public:
    TestWindow()
    {
        auto *layout = new QVBoxLayout(this);
        button = new QPushButton(QStringLiteral("Press"), this);
        field = new QLineEdit(this);
        slider = new QSlider(Qt::Horizontal, this);
        layout->addWidget(button);
        layout->addWidget(field);
        layout->addWidget(slider);
        shortcut = new QAction(this);
        shortcut->setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
        addAction(shortcut);
        connect(button, &QPushButton::clicked, this, [this] { ++clicks; });
        connect(shortcut, &QAction::triggered, this, [this] { ++shortcuts; });
        resize(200, 120);
    }

    QPushButton *button = nullptr;
    QLineEdit *field = nullptr;
    QSlider *slider = nullptr;
    QAction *shortcut = nullptr;
    int clicks = 0;
    int shortcuts = 0;
    int closes = 0;
    int paints = 0;
    /// Released at every paint, for a work that waits for one.
    QSemaphore painted;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++closes;
        QWidget::closeEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), Qt::white);
        ++paints;
        painted.release();
    }
};

/// Shown and active, so that its shortcut answers.
bool ShowActive(TestWindow &window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

/// Clicks and double-clicks the button (by the platform's way and by posted events), types into the
/// field, presses the shortcut and turns the wheel over the slider: everything by which a user acts.
void ActOnEverything(TestWindow &window)
{
    QTest::mouseClick(window.button, Qt::LeftButton);
    QTest::mouseDClick(window.button, Qt::LeftButton);
    QTest::keyClicks(window.field, QStringLiteral("typed"));
    QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
    QWheelEvent wheel(QPointF(5, 5), window.button->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window.slider, &wheel);
    QCoreApplication::postEvent(window.button, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5),
                                                               window.button->mapToGlobal(QPointF(5, 5)),
                                                               Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(window.button, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(5, 5),
                                                               window.button->mapToGlobal(QPointF(5, 5)),
                                                               Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

void Settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

class WindowWorkTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Settle(); }

    void theWorkRunsOnAPoolThreadAndItsResultComesBack()
    {
        QThread *ran = nullptr;
        const int result = WindowWork::Run([&ran] {
            ran = QThread::currentThread();
            return 42;
        });
        QCOMPARE(result, 42);
        QVERIFY(ran != nullptr);
        QVERIFY(ran != QThread::currentThread());
        QVERIFY(!WindowWork::IsRunning());

        // Results that cannot be copied come back too, and work without a result runs as well.
        const std::unique_ptr<int> moved = WindowWork::Run([] { return std::make_unique<int>(7); });
        QCOMPARE(*moved, 7);
        bool done = false;
        WindowWork::Run([&done] { done = true; });
        QVERIFY(done);
    }

    void workStartedOffTheApplicationsThreadRunsInPlace()
    {
        bool inPlace = false;
        std::thread other([&inPlace] {
            QThread *caller = QThread::currentThread();
            inPlace = WindowWork::Run([caller] { return QThread::currentThread() == caller; });
        });
        other.join();
        QVERIFY(inPlace);
    }

    void anExceptionOfTheWorkIsThrownOnTheCallersThread()
    {
        try {
            WindowWork::Run([]() -> int { throw OutOfBoundsException(QStringLiteral("too wide")); });
            QFAIL("nothing was thrown");
        } catch (const OutOfBoundsException &error) {
            QCOMPARE(error.message(), QStringLiteral("too wide"));
        }
        QVERIFY_THROWS_EXCEPTION(RuntimeException,
                                 WindowWork::Run([] { throw RuntimeException(QStringLiteral("no result")); }));
        QVERIFY(!WindowWork::IsRunning());
        // The gate opened again: a click after the failed work arrives.
        TestWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(window.button, Qt::LeftButton);
        QCOMPARE(window.clicks, 1);
    }

    void theWindowRepaintsAndTimersFireWhileTheWorkRuns()
    {
        TestWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Settle();
        Hold hold;
        int paintsBefore = 0;
        WhileHeld(hold, [&] {
            // Only a paint asked for from here on counts.
            window.painted.tryAcquire(window.painted.available());
            paintsBefore = window.paints;
            window.update();
            hold.LetGo();
        });
        const bool paintedMeanwhile =
            WindowWork::Run([&] { return hold.Wait() && window.painted.tryAcquire(1, kHeldMs); });
        QVERIFY(paintedMeanwhile);
        QVERIFY(window.paints > paintsBefore);
    }

    void workStartedByATimerDuringOtherWorkRunsInsideIt_data()
    {
        QTest::addColumn<int>("poolThreads");
        // A machine of one or two cores gives the pool a single thread.
        QTest::newRow("one pool thread") << 1;
        QTest::newRow("two pool threads") << 2;
        QTest::newRow("this machine's pool") << WorkPool().maxThreadCount();
    }

    void workStartedByATimerDuringOtherWorkRunsInsideIt()
    {
        QFETCH(int, poolThreads);
        const PoolThreads pool(poolThreads);
        Hold outer;
        int inner = 0;
        WhileHeld(outer, [&] {
            inner = WindowWork::Run([] { return 5; });
            QVERIFY(WindowWork::IsRunning());
            outer.LetGo();
        });
        QVERIFY(WindowWork::Run([&outer] { return outer.Wait(); }));
        QCOMPARE(inner, 5);
        QVERIFY(!WindowWork::IsRunning());
    }

    void theWorkRunsWhileEveryPoolThreadIsBusy()
    {
        const PoolThreads pool(1);
        // Other work holds the pool's only thread until the window's work has come back.
        Hold other;
        QFuture<bool> otherLetGo = QtConcurrent::run(&WorkPool(), [&other] { return other.Wait(); });
        QCOMPARE(WindowWork::Run([] { return 5; }), 5);
        other.LetGo();
        QVERIFY(otherLetGo.result());
    }

    void noClickKeyWheelOrShortcutReachesAWindowWhileTheWorkRuns()
    {
        // What the acts do without work running.
        TestWindow reference;
        QVERIFY(ShowActive(reference));
        ActOnEverything(reference);
        Settle();
        QVERIFY(reference.clicks > 0);
        QCOMPARE(reference.shortcuts, 1);
        QCOMPARE(reference.field->text(), QStringLiteral("typed"));
        QVERIFY(reference.slider->value() != 0);
        reference.close();

        TestWindow window;
        QVERIFY(ShowActive(window));
        Hold hold;
        WhileHeld(hold, [&] {
            ActOnEverything(window);
            hold.LetGoAfterPostedEvents();
        });
        QVERIFY(WindowWork::Run([&hold] { return hold.Wait(); }));
        Settle();
        QCOMPARE(window.clicks, 0);
        QCOMPARE(window.shortcuts, 0);
        QCOMPARE(window.field->text(), QString());
        QCOMPARE(window.slider->value(), 0);
        QVERIFY(!window.button->isDown());
        // The controls kept their look, and once the work has ended the same acts arrive.
        QVERIFY(window.button->isEnabled());
        QVERIFY(window.field->isEnabled());
        ActOnEverything(window);
        Settle();
        QCOMPARE(window.clicks, reference.clicks);
        QCOMPARE(window.shortcuts, 1);
        QCOMPARE(window.field->text(), QStringLiteral("typed"));
        QCOMPARE(window.slider->value(), reference.slider->value());
    }

    void aReleaseWhosePressCameBeforeTheWorkArrivesAfterIt()
    {
        TestWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mousePress(window.button, Qt::LeftButton);
        QVERIFY(window.button->isDown());
        Hold hold;
        WhileHeld(hold, [&] {
            QTest::mouseRelease(window.button, Qt::LeftButton);
            hold.LetGoAfterPostedEvents();
        });
        QVERIFY(WindowWork::Run([&hold] { return hold.Wait(); }));
        // Not yet: the handler that ran the work applies its result first.
        QCOMPARE(window.clicks, 0);
        Settle();
        QCOMPARE(window.clicks, 1);
        QVERIFY(!window.button->isDown());
    }

    void aCloseDuringTheWorkIsCarriedOutOnceAfterIt()
    {
        TestWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Hold hold;
        bool closedAtOnce = true;
        WhileHeld(hold, [&] {
            closedAtOnce = window.close();
            QCoreApplication::postEvent(&window, new QCloseEvent);
            hold.LetGoAfterPostedEvents();
        });
        QVERIFY(WindowWork::Run([&hold] { return hold.Wait(); }));
        QVERIFY(!closedAtOnce);
        QVERIFY(window.isVisible());
        QCOMPARE(window.closes, 0);
        Settle();
        QVERIFY(!window.isVisible());
        QCOMPARE(window.closes, 1);
    }

    void aCloseHeldBackWaitsForADialogTheUserHasNotAnswered()
    {
        TestWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Hold hold;
        WhileHeld(hold, [&] {
            window.close();
            hold.LetGoAfterPostedEvents();
        });
        QVERIFY(WindowWork::Run([&hold] { return hold.Wait(); }));
        // The handler that ran the work now asks the user something.
        QDialog question;
        question.setModal(true);
        question.show();
        QVERIFY(QTest::qWaitForWindowExposed(&question));
        Settle();
        QVERIFY(window.isVisible());
        question.close();
        QTRY_VERIFY(!window.isVisible());
        QCOMPARE(window.closes, 1);
    }

    void afterWorkWaitsForTheWorkAndSkipsWhatIsGone()
    {
        QStringList done;
        WindowWork::AfterWork(QCoreApplication::instance(), [&done] { done << QStringLiteral("idle"); });
        QCOMPARE(done, QStringList({QStringLiteral("idle")}));

        Hold hold;
        auto *gone = new QObject;
        WhileHeld(hold, [&] {
            WindowWork::AfterWork(QCoreApplication::instance(), [&done] { done << QStringLiteral("after"); });
            WindowWork::AfterWork(gone, [&done] { done << QStringLiteral("gone"); });
            delete gone;
            hold.LetGo();
        });
        QVERIFY(WindowWork::Run([&hold] { return hold.Wait(); }));
        QCOMPARE(done.size(), 1);
        Settle();
        QCOMPARE(done, QStringList({QStringLiteral("idle"), QStringLiteral("after")}));
    }

    void theLatestProgressIsShownWhileTheWorkRuns()
    {
        WindowWork::Progress progress;
        QList<std::pair<int, int>> shown;
        QSemaphore seen;
        const bool finished = WindowWork::Run(
            [&] {
                progress.Report(3, 10);
                if (!seen.tryAcquire(1, kHeldMs))
                    return false;
                progress.Report(10, 10);
                return seen.tryAcquire(1, kHeldMs);
            },
            &progress,
            [&](int value, int maximum) {
                shown << std::pair{value, maximum};
                seen.release();
            });
        QVERIFY(finished);
        QCOMPARE(shown, (QList<std::pair<int, int>>{{3, 10}, {10, 10}}));
        QVERIFY(!WindowWork::Progress().Latest());
    }

    void thePoolLeavesOneCoreToTheWindows()
    {
        const int before = WorkPool().maxThreadCount();
        QCOMPARE(before, std::max(1, QThread::idealThreadCount() - 1));
        // Qt's own pool, which its painter waits on, is not the work's.
        QVERIFY(&WorkPool() != QThreadPool::globalInstance());
        // Even with a single thread in the pool, work whose pixel loops use the pool too comes back.
        const PoolThreads pool(1);
        const int sum = WindowWork::Run([] {
            QFuture<int> part = QtConcurrent::run(&WorkPool(), [] { return 2; });
            return 1 + part.result();
        });
        QCOMPARE(sum, 3);
    }
};

QUENDREL_TEST_MAIN(WindowWorkTest)
#include "window_work_qtest.moc"
