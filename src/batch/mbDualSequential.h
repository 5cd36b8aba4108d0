#pragma once

#include <functional>

class QMenuBar;

/// @brief The handlers a folder-pair batch window binds to the items of its menu bar, by item name.
struct DualSequentialHandlers
{
    std::function<void()> mnuOpenLeftSource;
    std::function<void()> mnuLocateRightSource;
    std::function<void()> mnuLocateDest;
    std::function<void()> mnuClosw;
    std::function<void()> mnuOpenHelp;
};

/// Builds the menu bar "mbDualSequential" of the two folder-pair batch windows into `bar`: File (the
/// three folder commands, a separator, Close) and Help (Open Help). Every item is always enabled.
void mbDualSequential(QMenuBar *bar, const DualSequentialHandlers &handlers);
