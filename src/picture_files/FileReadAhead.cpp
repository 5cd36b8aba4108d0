/*
 * Fills a shared buffer with one thread per part, while WaitBeyond lets the caller follow each
 * part's progress. A thread copies a chunk outside the lock, then publishes the new count under
 * myMutex and wakes the waiters; the destructor stops and joins the threads.
 */
#include "FileReadAhead.h"

#include <algorithm>
#include <system_error>

namespace {

/// Small enough to stay in the core's cache between the copy and the decoder's read, large enough
/// that a system call and a wake-up are nothing beside the copy.
constexpr qint64 kChunk = qint64(256) << 10;

} // namespace

FileReadAhead::FileReadAhead(int handle, char *buffer, const std::vector<Part> &parts)
    : myHandle(handle), myBuffer(buffer), myParts(parts), myEnded(parts.size(), false)
{
    myThreads.reserve(parts.size());
    for (std::size_t index = 0; index < myParts.size(); ++index) {
        try {
            myThreads.emplace_back([this, index] { Read(index); });
        } catch (const std::system_error &) {
            Read(index);
        }
    }
}

FileReadAhead::~FileReadAhead()
{
    // The flag is looked at between chunks, so a join waits for at most the chunk under way.
    myStop = true;
    for (std::thread &thread : myThreads)
        thread.join();
}

qint64 FileReadAhead::WaitBeyond(std::size_t index, qint64 had)
{
    std::unique_lock lock(myMutex);
    myArrival.wait(lock, [&] { return myParts[index].arrived > had || myEnded[index]; });
    return myParts[index].arrived;
}

void FileReadAhead::Read(std::size_t index)
{
    qint64 at = 0;
    qint64 end = 0;
    {
        const std::lock_guard lock(myMutex);
        const Part &part = myParts[index];
        // Bytes that came with the part are skipped: with offset 1000, size 5000 and arrived 200,
        // reading runs from 1200 to 6000.
        at = part.offset + part.arrived;
        end = part.offset + part.size;
    }
    while (at < end && !myStop.load(std::memory_order_relaxed)) {
        const qint64 wanted = std::min(kChunk, end - at);
        const qint64 count = ReadFileAt(myHandle, myBuffer + at, at, wanted);
        at += count;
        {
            const std::lock_guard lock(myMutex);
            myParts[index].arrived = at - myParts[index].offset;
        }
        myArrival.notify_all();
        if (count < wanted)
            break;
    }
    {
        const std::lock_guard lock(myMutex);
        // Set however the loop ended, or a caller waiting for bytes that never come would sleep
        // on.
        myEnded[index] = true;
    }
    myArrival.notify_all();
}
