#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

/// @brief A window's own pass over a whole picture outside an open (a zoom, a crop, a resize), named so
///        that a test can see where it runs. Such a pass belongs in window work (WindowWork::Run), away
///        from the window's thread, as the passes an open runs after its decode do.
namespace PicturePass {

/// Runs `pass`, the window's pass named `name`.
using Runner = std::function<void(const char *name, const std::function<void()> &pass)>;

/// The runner every pass goes through from now on; gives the one before. The program keeps the plain
/// one, which runs the pass where it is called; a test puts its own in place while no work runs.
Runner SetRunner(Runner runner);

/// Runs `pass`, named `name`, through the runner in place, on the calling thread.
void RunErased(const char *name, const std::function<void()> &pass);

/// The result of `work`, the window's pass named `name`, run through the runner in place on the calling
/// thread. An exception of the work is thrown here.
template <class Work> std::invoke_result_t<Work &> Run(const char *name, Work &&work)
{
    std::optional<std::invoke_result_t<Work &>> result;
    RunErased(name, [&] { result.emplace(work()); });
    return std::move(result).value();
}

} // namespace PicturePass
