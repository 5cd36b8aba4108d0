#include "PoolTask.h"

#include "WorkPool.h"

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <atomic>
#include <exception>
#include <new>

struct PoolTask::State
{
    /// Reached only by the thread that claimed the work.
    std::function<void()> work;
    std::atomic<bool> claimed{false};
    QPromise<void> promise;
    QFuture<void> done;
    /// What the work threw; read once the promise has finished.
    std::exception_ptr error;

    /// True for the one caller that may begin the work, or cancel it.
    bool Claim() { return !claimed.exchange(true, std::memory_order_acq_rel); }

    void Run()
    {
        // A throw out of a thread of the pool would end the program, and leave the waiter waiting: the
        // waiter throws it instead (a picture's memory runs out in the middle of a decode).
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        Finish();
    }

    void ThrowWhatWorkThrew() const
    {
        if (error)
            std::rethrow_exception(error);
    }

    void Finish()
    {
        // The work may hold references into its caller's frame, which goes once the promise finishes.
        work = nullptr;
        promise.finish();
    }
};

PoolTask::PoolTask(std::function<void()> work) : myState(std::make_shared<State>())
{
    myState->work = std::move(work);
    myState->done = myState->promise.future();
    myState->promise.start();
    try {
        // The pool's thread touches the work only after claiming it; a waiter that claimed it first
        // leaves the pool's thread nothing to do.
        WorkPool().start([state = myState] {
            if (state->Claim())
                state->Run();
        });
    } catch (const std::bad_alloc &) {
    }
}

void PoolTask::RunOrWait() const
{
    if (!myState)
        return;
    if (myState->Claim()) {
        myState->Run();
        myState->ThrowWhatWorkThrew();
    } else {
        WaitForBegunWork();
    }
}

void PoolTask::BeginAtOnce() const
{
    if (!myState || !myState->Claim())
        return;
    try {
        StartAtOnce([state = myState] { state->Run(); });
    } catch (const std::bad_alloc &) {
        // No thread to be had: the caller runs the work, as it would any it waits for.
        myState->Run();
    }
}

bool PoolTask::Cancel() const
{
    if (!myState || !myState->Claim())
        return false;
    myState->Finish();
    return true;
}

void PoolTask::WaitForBegunWork() const
{
    // The future comes from a promise, not from Qt's pool: the wait never takes the work over itself.
    if (!myState)
        return;
    myState->done.waitForFinished();
    myState->ThrowWhatWorkThrew();
}

QFuture<void> PoolTask::Done() const
{
    return myState ? myState->done : QtFuture::makeReadyFuture();
}

bool PoolTask::IsFinished() const
{
    return !myState || myState->done.isFinished();
}
