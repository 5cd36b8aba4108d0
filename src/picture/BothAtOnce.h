#pragma once

#include "app/WorkPool.h"
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <utility>

/// Makes two things at once: `left` on the calling thread, `right` on a pool thread. Decoding is most
/// of the time of loading a picture, and two pictures do not depend on each other.
/// @note An exception from either is thrown here once both have finished (the left one's first).
template <typename Made, typename MakeLeft, typename MakeRight>
std::pair<Made, Made> MakeBothAtOnce(const MakeLeft &left, const MakeRight &right)
{
    struct Outcome
    {
        Made made{};
        std::exception_ptr error;
    };
    QFuture<Outcome> madeRight = QtConcurrent::run(&WorkPool(), [&right] {
        Outcome outcome;
        try {
            outcome.made = right();
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    });
    Made madeLeft{};
    try {
        madeLeft = left();
    } catch (...) {
        madeRight.waitForFinished();
        throw;
    }
    Outcome rightOutcome = madeRight.result();
    if (rightOutcome.error)
        std::rethrow_exception(rightOutcome.error);
    return {std::move(madeLeft), std::move(rightOutcome.made)};
}
