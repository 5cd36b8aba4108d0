#pragma once

#include "batch/BatchHost.h"

#include <QFuture>
#include <QList>
#include <QStringList>

#include <functional>

/// @brief A batch host without widgets: records what a run asked of it and can request a stop in the
///        start pause, at the n-th pause that follows an item, or while the run awaits its work.
class BatchHostRecorder : public BatchHost
{
public:
    void BeginRun() override { events << QStringLiteral("begin"); }
    void EndRun() override { events << QStringLiteral("end"); }
    void SetProgressMaximum(int maximum) override { progressMaximum = maximum; }
    void UpdateProgress(int value) override { progress << value; }
    void ShowPair(const Picture &left, const Picture &right, const Picture &) override
    {
        ++pairsShown;
        shownLeft = left;
        shownRight = right;
    }
    void Yield(int milliseconds) override
    {
        yields << milliseconds;
        if (cancelInStartPause && milliseconds == 500)
            cancel = true;
        if (milliseconds == 100 && cleared && ++itemYields == cancelAtItemYield)
            cancel = true;
    }
    void Await(QFuture<void> work) override
    {
        if (whileAwaiting)
            whileAwaiting();
        work.waitForFinished();
    }
    void Message(const QString &message, int icon) override
    {
        messages << QStringLiteral("%1|%2").arg(icon).arg(message);
    }
    bool CancelRequested() const override { return cancel; }
    void ClearCancel() override
    {
        cancel = false;
        cleared = true;
    }

    QStringList events;
    QStringList messages;
    QList<int> progress;
    QList<int> yields;
    int progressMaximum = -1;
    int pairsShown = 0;
    Picture shownLeft;
    Picture shownRight;
    int itemYields = 0;
    /// Runs at every Await, before the work is waited for: while it is still under way.
    std::function<void()> whileAwaiting;
    int cancelAtItemYield = 0; ///< 0: never
    bool cancelInStartPause = false;
    bool cancel = false;
    bool cleared = false;
};
