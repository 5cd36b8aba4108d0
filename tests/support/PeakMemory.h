#pragma once

// The most memory the process held, read from the system, so that a test can tell how much a piece of
// work took at its peak. Meant for a fresh process of its own (a death test), whose peak no other test
// has raised.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstring>
#include <functional>

/// The most memory the process held, in kB, since it started or the mark was last reset ("VmHWM" of
/// /proc/self/status); -1 where the system does not tell.
inline long PeakMemoryKb()
{
    constexpr char kField[] = "VmHWM:";
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith(kField))
            return line.mid(qsizetype(std::strlen(kField))).trimmed().split(' ').value(0).toLong();
    return -1;
}

/// Sets the peak memory mark to the memory held now, so that a peak read later counts only what came
/// after, not what the fixtures took before. Where the system does not allow it, the mark stays, and
/// only growth beyond the earlier peak counts.
inline void ResetPeakMemory()
{
    if (std::FILE *clearRefs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", clearRefs);
        std::fclose(clearRefs);
    }
}

/// How much the peak memory grew, in kB, while `work` ran, counted from a fresh mark; -1 where the
/// system does not tell.
inline long PeakMemoryGrowthKb(const std::function<void()> &work)
{
    ResetPeakMemory();
    const long before = PeakMemoryKb();
    work();
    const long after = PeakMemoryKb();
    return before >= 0 && after >= 0 ? after - before : -1;
}
