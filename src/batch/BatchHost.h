#pragma once

#include "picture/Picture.h"

#include <QFuture>
#include <QString>

/// @brief What a batch run asks of the window it runs in: its running and idle looks, progress, the
///        previews, the pauses that let events in, user messages and the stop request.
/// @note The run calls these on the UI thread only. A window implements it; tests implement it without
///       any widget.
class BatchHost
{
public:
    virtual ~BatchHost() = default;

    /// The running look (groups and Start disabled, "Cancel", the bar shown), with its own short pause.
    virtual void BeginRun() = 0;
    /// The idle look again; the last call of every run that began.
    virtual void EndRun() = 0;
    virtual void SetProgressMaximum(int maximum) = 0;
    /// Sets the bar and repaints the previews that hold a picture.
    virtual void UpdateProgress(int value) = 0;
    /// The pair being worked on and its result (nil while there is none), for the previews.
    virtual void ShowPair(const Picture &left, const Picture &right, const Picture &result) = 0;
    /// Lets pending events run for at most `milliseconds`; a Cancel press or a close is seen here.
    virtual void Yield(int milliseconds) = 0;
    /// Returns once `work`, under way on the thread pool, has finished. A window lets events run
    /// meanwhile, as in its pauses: it repaints, and a Cancel press or a close is seen.
    /// @note Called on the window's thread, which is none of the pool's: on a pool of one thread, a pool
    ///       thread waiting here could wait for work queued behind itself. The work is under way when it
    ///       comes here, never queued (see PoolWork): the wait never depends on a free thread of the pool.
    virtual void Await(QFuture<void> work) = 0;
    /// A one-button message box (icon 0 note, 2 stop).
    virtual void Message(const QString &message, int icon) = 0;
    virtual bool CancelRequested() const = 0;
    virtual void ClearCancel() = 0;
};
