#pragma once

#include <QPointer>
#include <QWidget>

/// @brief The one open window of class W, if any.
/// @note A window forgets itself inside its accepted close event (not when deleteLater runs), so an
///       accessor called from a close handler already builds a fresh window.
template <class W> struct SingleWindow
{
    static QPointer<W> &slot()
    {
        static QPointer<W> window;
        return window;
    }

    /// The open window, or nullptr.
    static W *current() { return slot().data(); }

    /// The open window, or a new one built with `build` and shown.
    template <class Build> static W *get(Build build)
    {
        if (W *open = current())
            return open;
        W *window = build();
        window->setAttribute(Qt::WA_DeleteOnClose);
        slot() = window;
        window->show();
        return window;
    }

    static void forget(const W *window)
    {
        if (slot().data() == window)
            slot().clear();
    }
};
