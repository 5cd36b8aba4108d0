#pragma once

#include "app/PoolTask.h"

#include <exception>
#include <utility>

/// Makes two things at once: `left` on the calling thread, `right` on a pool thread. Decoding is most
/// of the time of loading a picture, and two pictures do not depend on each other.
/// @note An exception from either is thrown here once both have finished (the left one's first); when `left`
///       throws, `right` is not begun if nobody has begun it yet.
/// @note The calling thread makes `right` itself when no thread of the pool has begun it by the time
///       `left` is made: called from a thread of a full pool, it waits for nothing queued behind itself
///       (see WorkPool()).
template <typename Made, typename MakeLeft, typename MakeRight>
std::pair<Made, Made> MakeBothAtOnce(const MakeLeft &left, const MakeRight &right)
{
    Made madeRight{};
    std::exception_ptr rightError;
    const PoolTask rightTask([&right, &madeRight, &rightError] {
        try {
            madeRight = right();
        } catch (...) {
            rightError = std::current_exception();
        }
    });
    Made madeLeft{};
    try {
        madeLeft = left();
    } catch (...) {
        // What nobody has begun is not made for nothing; what is under way refers to this frame.
        if (!rightTask.Cancel())
            rightTask.WaitForBegunWork();
        throw;
    }
    rightTask.RunOrWait();
    if (rightError)
        std::rethrow_exception(rightError);
    return {std::move(madeLeft), std::move(madeRight)};
}
