#pragma once

#include "support/PoolThreads.h"

#include "app/WorkPool.h"

#include <QSemaphore>
#include <QThreadPool>

/// @brief The work pool cut to one thread, held busy while this lives: work queued on the pool meanwhile
///        begins only if its waiter begins it, as on a machine of one or two cores whose pool thread waits
///        for something else.
class HeldPool
{
public:
    HeldPool() : myThreads(1)
    {
        WorkPool().start([this] {
            myHeld.release();
            myRelease.acquire();
        });
        myHeld.acquire();
    }
    ~HeldPool()
    {
        myRelease.release();
        WorkPool().waitForDone();
    }
    HeldPool(const HeldPool &) = delete;
    HeldPool &operator=(const HeldPool &) = delete;

private:
    PoolThreads myThreads;
    QSemaphore myHeld;
    QSemaphore myRelease;
};
