#pragma once

#include "FileReads.h"

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

/// @brief Parts of an open file read into memory on threads of their own, while the caller already
///        works on the bytes that have arrived.
/// @note Reading a camera's two-view file whole before decoding it holds both decodes back by the
///       several milliseconds its 15 MB take to copy; read this way, each view's decode starts on its
///       first bytes and never catches up with the reading.
class FileReadAhead
{
public:
    struct Part
    {
        qint64 offset = 0;  ///< where the part starts, in the file and in the buffer alike
        qint64 size = 0;    ///< its bytes
        qint64 arrived = 0; ///< bytes at its start that are in the buffer already
    };

    /// Starts reading each of `parts` of the file open as `handle` into `buffer` at the part's own
    /// offset, one thread a part. The parts must not overlap; `buffer` and the open file must outlive
    /// this. A part whose thread cannot be started is read at once, before this returns.
    FileReadAhead(int handle, char *buffer, const std::vector<Part> &parts);
    /// Stops the reading where it is and waits for its threads.
    ~FileReadAhead();

    FileReadAhead(const FileReadAhead &) = delete;
    FileReadAhead &operator=(const FileReadAhead &) = delete;

    /// Waits until part `index` holds more than `had` bytes from its start, or its reading has ended,
    /// and gives how many it holds. A part's reading ends short when the file is shorter than the part
    /// (it shrank) or cannot be read: then this gives `had` or fewer.
    qint64 WaitBeyond(std::size_t index, qint64 had);

private:
    void Read(std::size_t index);

    int myHandle;
    char *myBuffer;
    std::vector<Part> myParts; ///< `arrived` guarded by myMutex once the threads run
    std::vector<bool> myEnded; ///< guarded by myMutex
    std::mutex myMutex;
    std::condition_variable myArrival;
    std::atomic<bool> myStop{false};
    std::vector<std::thread> myThreads;
};
