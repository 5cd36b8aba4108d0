#pragma once

#include <QWidget>

#include <functional>

class QMimeData;

/// @brief An owner-drawn area of a work window: it shows only what its paint handler draws and passes
///        presses, releases and dropped files to the window's handlers.
class WindowCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit WindowCanvas(QWidget *parent);

    std::function<void(QPainter &g)> Paint;
    /// The press; true claims it, so that the release comes to MouseUp wherever it happens.
    std::function<bool(int x, int y)> MouseDown;
    std::function<void(int x, int y)> MouseUp;
    /// A drop; the first local file it carries, or an empty path when it carries none.
    std::function<void(const QString &file)> DropObject;

    /// Hands paint, press, release and (when given) drops to a window's handlers of those names.
    template <class Window>
    void HandTo(Window *window, void (Window::*paint)(QPainter &), bool (Window::*down)(int, int),
                void (Window::*up)(int, int), void (Window::*drop)(const QString &) = nullptr)
    {
        Paint = [window, paint](QPainter &g) { (window->*paint)(g); };
        MouseDown = [window, down](int x, int y) { return (window->*down)(x, y); };
        MouseUp = [window, up](int x, int y) { (window->*up)(x, y); };
        if (drop)
            DropObject = [window, drop](const QString &file) { (window->*drop)(file); };
    }

    /// Takes dropped files from now on; off by default.
    void AcceptFileDrops();

    /// The file a drop hands over: the first item it carries when that is a local file, otherwise an
    /// empty path; further items of a drop of several are not looked at.
    static QString DroppedFile(const QMimeData &data);

protected:
    /// Whether a drag that carries `file` (empty for none) may be dropped here; any may by default.
    virtual bool TakesDrag(const QString &file) const;

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool myPressClaimed = false;
};
