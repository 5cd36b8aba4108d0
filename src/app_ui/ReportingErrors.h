#pragma once

#include <concepts>
#include <functional>
#include <utility>

/// Shows the error report for the exception being handled; the program goes on. Call it only inside a
/// catch block. Never throws.
void ReportCaughtError() noexcept;

/// Runs `work` and shows the error report for whatever it throws. Every entry from Qt into our code
/// that can throw (a slot, an event handler, a timer, a deferred action) goes through this: Qt's frames
/// here carry no cleanup, and a throw out of a slot is undefined.
template <class Work> void ReportingErrors(Work &&work) noexcept
{
    try {
        std::forward<Work>(work)();
    } catch (...) {
        ReportCaughtError();
    }
}

/// As above, for an entry that answers Qt (an event filter): what `work` gives, or `onError` after a
/// throw.
template <class Work, class Answer> Answer ReportingErrors(Work &&work, Answer onError) noexcept
{
    try {
        return std::forward<Work>(work)();
    } catch (...) {
        ReportCaughtError();
        return onError;
    }
}

/// A slot for connect() that runs `slot` through ReportingErrors, taking as many of the signal's
/// arguments as `slot` does.
/// @code
///   connect(startButton, &QPushButton::clicked, this, Reporting([this] { OnStartClicked(); }));
/// @endcode
template <class Slot> auto Reporting(Slot slot)
{
    return [slot = std::move(slot)]<class... Args>(Args && ...args) requires std::invocable<Slot &, Args...>
    {
        ReportingErrors([&] { std::invoke(slot, std::forward<Args>(args)...); });
    };
}

/// A slot for connect() that calls `object`'s member `method` through ReportingErrors.
template <class Object, class Method> auto Reporting(Object *object, Method method)
{
    return [ object, method ]<class... Args>(Args && ...args) requires std::invocable<Method, Object *, Args...>
    {
        ReportingErrors([&] { std::invoke(method, object, std::forward<Args>(args)...); });
    };
}
