#pragma once

#include <functional>

class QMenuBar;

/// @brief The handlers the sequential-frames window binds to the items of its menu bar, by item name.
struct SequentialImagesHandlers
{
    std::function<void()> mnuLocateSource;
    std::function<void()> mnuLocateDestFolder;
    std::function<void()> mnuClose;
    std::function<void()> mnuOpenHelp;
};

/// Builds the menu bar "mbSequentialImages" into `bar`: File (the two folder commands, a separator,
/// Close) and Help (Open Help). Every item is always enabled.
void mbSequentialImages(QMenuBar *bar, const SequentialImagesHandlers &handlers);
