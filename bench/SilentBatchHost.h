#pragma once

#include "batch/BatchHost.h"

#include <QStringList>

/// @brief A batch window that is not there: no pauses, no messages, never a stop. The messages a run
/// would have shown are kept, so that a benchmark can tell a run that failed.
class SilentHost : public BatchHost
{
public:
    void BeginRun() override {}
    void EndRun() override {}
    void SetProgressMaximum(int) override {}
    void UpdateProgress(int) override {}
    void ShowPair(const Picture &, const Picture &, const Picture &) override {}
    void Yield(int) override {}
    void Await(QFuture<void> work) override { work.waitForFinished(); }
    void Message(const QString &message, int) override { messages << message; }
    bool CancelRequested() const override { return false; }
    void ClearCancel() override {}

    QStringList messages;
};
