#pragma once

#include <QWidget>

#include <functional>

class QMimeData;

/// @brief An owner-drawn area of the depth-map window: it shows only what its paint handler draws and
///        passes presses, releases and dropped files to the window's handlers.
class DepthmapCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit DepthmapCanvas(QWidget *parent);

    std::function<void(QPainter &g)> Paint;
    /// The press; true claims it, so that the release comes to MouseUp.
    std::function<bool(int x, int y)> MouseDown;
    std::function<void(int x, int y)> MouseUp;
    /// A drop: the first local file it carries, or an empty path when it carries none.
    std::function<void(const QString &file)> DropObject;

    /// Takes dropped files from now on (the input areas); off by default.
    void AcceptFileDrops();

    /// The file a drop hands over: its first item when that is a local file, otherwise an empty path.
    static QString DroppedFile(const QMimeData &data);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool myPressClaimed = false;
};
