#include "WindowWork.h"
#include "ReportingErrors.h"
#include "app/WorkPool.h"

#include <QApplication>
#include <QEvent>
#include <QFutureWatcher>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <vector>

namespace WindowWork {

namespace {

/// How often a running work's progress is looked at: once a frame.
constexpr int kProgressPeriodMs = 16;
/// How often requests held back behind a dialog of the user's look again whether it has gone.
constexpr int kDialogRetryMs = 50;

/// Events by which the user acts on a control; none may reach one while work runs. Mouse releases are
/// not among them: they are held back instead.
bool IsUserAction(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

/// The window a close request is for: a top-level widget, or the one a platform window shows (the
/// system's close button reaches the platform window first). Null for anything else.
QWidget *ClosedWindow(QObject *receiver)
{
    if (auto *widget = qobject_cast<QWidget *>(receiver))
        return widget->isWindow() ? widget : nullptr;
    if (auto *window = qobject_cast<QWindow *>(receiver)) {
        const QWidgetList tops = QApplication::topLevelWidgets();
        const auto shown = std::find_if(tops.begin(), tops.end(),
                                        [window](const QWidget *top) { return top->windowHandle() == window; });
        return shown == tops.end() ? nullptr : *shown;
    }
    return nullptr;
}

bool IsWithin(const QObject *context, const QWidget *dialog)
{
    const auto *widget = qobject_cast<const QWidget *>(context);
    return widget && (widget == dialog || dialog->isAncestorOf(widget));
}

/// A request of the user's held back while work ran.
struct Deferred
{
    QPointer<QObject> context;
    std::function<void()> action;
    /// What the request is for; a second request for the same thing (a window closed twice) adds nothing.
    const void *key = nullptr;
};

/// Watches every event of the application while work runs, and keeps what it held back.
class Gate : public QObject
{
public:
    explicit Gate(QObject *parent) : QObject(parent)
    {
        myRetry.setSingleShot(true);
        myRetry.setInterval(kDialogRetryMs);
        connect(&myRetry, &QTimer::timeout, this, Reporting([this] { RunDeferred(); }));
    }

    bool IsRunning() const { return myRunning > 0; }

    void Begin()
    {
        if (myRunning++ == 0)
            QCoreApplication::instance()->installEventFilter(this);
    }

    void End()
    {
        if (--myRunning > 0)
            return;
        QCoreApplication::instance()->removeEventFilter(this);
        // Queued, so that the handler that started the work applies its result first: a close question
        // must see the document as the work left it.
        if (!myDeferred.empty())
            QMetaObject::invokeMethod(this, Reporting([this] { RunDeferred(); }), Qt::QueuedConnection);
    }

    void Defer(QObject *context, std::function<void()> action, const void *key)
    {
        if (key &&
            std::any_of(myDeferred.begin(), myDeferred.end(), [key](const Deferred &held) { return held.key == key; }))
            return;
        myDeferred.push_back({context, std::move(action), key});
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return ReportingErrors([&] { return Filter(watched, event); }, true);
    }

private:
    bool Filter(QObject *watched, QEvent *event)
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonRelease) {
            // A release ends what its press began before the work (a slider's drag, a claimed press);
            // one whose press came during the work finds nothing pressed and does nothing.
            const std::shared_ptr<QEvent> release(event->clone());
            Defer(
                watched, [watched, release] { QCoreApplication::sendEvent(watched, release.get()); }, nullptr);
            return true;
        }
        if (IsUserAction(type))
            return true;
        if (type == QEvent::Close) {
            QWidget *window = ClosedWindow(watched);
            if (!window)
                return false;
            event->ignore();
            Defer(
                window, [window] { window->close(); }, window);
            return true;
        }
        if (type == QEvent::Quit && watched == QCoreApplication::instance()) {
            event->ignore();
            Defer(
                watched, [] { QCoreApplication::quit(); }, watched);
            return true;
        }
        return false;
    }

    void RunDeferred()
    {
        // A work that began meanwhile runs this again when it ends.
        if (IsRunning())
            return;
        // Carried out inside the event loop of a dialog the user has not answered, a close would pull
        // the window from under the handler waiting for that answer.
        const QWidget *dialog = QApplication::activeModalWidget();
        std::vector<Deferred> due;
        std::vector<Deferred> waiting;
        for (Deferred &held : std::exchange(myDeferred, {})) {
            if (!held.context)
                continue;
            if (dialog && !IsWithin(held.context, dialog))
                waiting.push_back(std::move(held));
            else
                due.push_back(std::move(held));
        }
        myDeferred = std::move(waiting);
        if (!myDeferred.empty())
            myRetry.start();
        // Each request is its own entry from the event loop: one that fails leaves the others to run.
        for (const Deferred &held : due)
            if (held.context)
                ReportingErrors(held.action);
    }

    int myRunning = 0;
    std::vector<Deferred> myDeferred;
    QTimer myRetry;
};

QPointer<Gate> &GateSlot()
{
    static QPointer<Gate> gate;
    return gate;
}

/// The gate, made on first use as a child of the application, which it needs.
Gate *TheGate()
{
    QPointer<Gate> &gate = GateSlot();
    if (!gate)
        gate = new Gate(QCoreApplication::instance());
    return gate;
}

/// Ends the gate's watch once the work has finished, also when a handler run meanwhile threw: the work
/// holds references into the caller's frame until it ends.
struct Watch
{
    Gate *gate;
    QFuture<void> done;

    ~Watch()
    {
        // The work was started at once on a thread of its own, never queued on the pool: this waits for
        // the work alone, as WorkPool() requires.
        try {
            done.waitForFinished();
        } catch (...) {
            // What the work threw: RunErased throws it to its caller.
        }
        gate->End();
    }
};

} // namespace

void RunErased(const std::function<void()> &work, const Progress *progress, const ShowProgress &show)
{
    const QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread()) {
        work();
        return;
    }
    Gate *gate = TheGate();
    gate->Begin();
    QFuture<void> started;
    try {
        // A window's work is never queued: it would wait behind whatever fills the pool, and a work begun
        // by a timer during another one would wait behind that other work, which cannot end before it.
        started = StartAtOnce(work);
    } catch (...) {
        gate->End();
        throw;
    }
    const Watch watch{gate, started};
    // The watcher posts an event when the work ends, which wakes the loop below.
    QFutureWatcher<void> watcher;
    watcher.setFuture(watch.done);
    QTimer poll;
    std::optional<std::pair<int, int>> shown;
    if (progress && show) {
        poll.setTimerType(Qt::PreciseTimer);
        poll.setInterval(kProgressPeriodMs);
        QObject::connect(&poll, &QTimer::timeout, Reporting([progress, &show, &shown] {
            const std::optional<std::pair<int, int>> latest = progress->Latest();
            if (latest && latest != shown) {
                shown = latest;
                show(latest->first, latest->second);
            }
        }));
        poll.start();
    }
    // Waits for work under way on a thread of its own (see StartAtOnce), as WorkPool() requires.
    // Not a nested QEventLoop: outside the application's own loop (tests, benchmarks) it would carry out
    // deletions put off until the event loop, of objects the caller may still hold; and it ends early
    // when the application is told to exit.
    while (!watch.done.isFinished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    started.waitForFinished();
}

bool IsRunning()
{
    const Gate *gate = GateSlot();
    return gate && gate->IsRunning();
}

void AfterWork(QObject *context, std::function<void()> action)
{
    if (IsRunning())
        TheGate()->Defer(context, std::move(action), nullptr);
    else
        action();
}

} // namespace WindowWork
