#pragma once

#include "app/WorkPool.h"

#include <QThreadPool>

/// @brief Gives the work pool `threads` threads while it lives, as on a machine with other cores, and
///        then the count it had.
class PoolThreads
{
public:
    explicit PoolThreads(int threads) : myBefore(WorkPool().maxThreadCount()) { WorkPool().setMaxThreadCount(threads); }
    ~PoolThreads() { WorkPool().setMaxThreadCount(myBefore); }
    PoolThreads(const PoolThreads &) = delete;
    PoolThreads &operator=(const PoolThreads &) = delete;

private:
    int myBefore;
};
