#pragma once

#include <QMainWindow>
#include <QSize>

#include <functional>

/// @brief Base of the seven work windows: the close protocol they share with the launcher.
/// @note A close request stores the quitting flag in Module1::gAppIsQuitting before anything else; a
///       closed work window brings the launcher back unless the program is quitting.
class WorkWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit WorkWindow(QWidget *parent = nullptr);

    /// What follows a work window's close when the program is not quitting. The top of the program,
    /// which alone knows the launcher, installs it at start-up; without one nothing follows.
    static void SetAfterClose(std::function<void()> afterClose);
    /// The quit protocol's round of the work windows: asks each open one to close in turn, with the
    /// quitting flag up, and stops at the first that refuses (its "Cancel"); false then.
    static bool CloseAllForQuit();
    /// True while CloseAllForQuit is asking the windows to close: a close request reads it.
    static bool IsQuitting();

protected:
    /// The close request; true keeps the window open. Subclasses that hold unsaved work ask here, after
    /// calling this base version.
    virtual bool Event_CancelClose(bool appQuitting);
    /// After the window has closed: what the top installed (the launcher again), unless quitting.
    virtual void Event_Close();
    /// Drops the window from its accessor (SingleWindow<W>::forget(this)).
    virtual void forgetWindow() = 0;

    /// Sizes the window so that its content below the menu bar is `content`; a window that is not
    /// resizable keeps exactly that size.
    void SetContentSize(QSize content, bool resizable);
    /// A window without a close button (the batch windows): title and minimise only.
    void HideCloseButton();
    /// A "&File" menu holding "Close" (Ctrl+W), for windows whose menu bar has nothing else yet.
    void AddFileCloseMenu();

    void closeEvent(QCloseEvent *event) override;
};
