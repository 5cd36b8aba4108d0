#include "WorkPool.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>

QThreadPool &WorkPool()
{
    static QThreadPool *const pool = [] {
        // Never deleted: pool threads may still be running work when static objects are destroyed.
        auto *made = new QThreadPool;
        made->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        return made;
    }();
    return *pool;
}
