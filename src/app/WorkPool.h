#pragma once

#include <QFuture>

#include <functional>

class QThreadPool;

/// The pool the program's own long work runs on: decodes, pixel loops, encodes, batch passes. It has one
/// thread less than the machine has cores (and at least one), so that the windows' thread keeps a core.
/// @note Qt's global pool is left to Qt itself: its painter scales and converts large images in tasks
///       there and waits for them, and queued behind a save's bands a repaint would wait for the save.
/// @note Nothing may wait for a task queued on this pool unless it can run the task itself: the waiter
///       may be a thread of the pool, and on a machine of one or two cores the pool has no other.
QThreadPool &WorkPool();

/// Runs work(0) .. work(count - 1), each once, on the calling thread and on up to `helpers` threads of the
/// work pool, and returns when every one has ended. The caller takes indices as the helpers do, so it
/// never waits for a helper that has not started: called from a thread of a full pool, it runs them all
/// itself. The first exception of an index is thrown here, after the indices under way have ended; the
/// indices not yet begun are then left out.
void ShareOut(int count, int helpers, const std::function<void(int index)> &work);

/// Starts `work` at once: on a free thread of the work pool, or else on a thread of its own. Never queued,
/// so whoever waits for the returned future waits only for the work itself, never for what fills the pool
/// ahead of it (see WorkPool()). What the work throws ends no thread: the future keeps it, and a wait for
/// the future (waitForFinished) throws it.
QFuture<void> StartAtOnce(std::function<void()> work);
