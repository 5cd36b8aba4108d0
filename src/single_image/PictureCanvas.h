#pragma once

#include <QWidget>

#include <functional>

/// @brief The picture area of the single-image window: it shows what its paint handler draws, passes
///        presses to the window, and takes dropped picture files of the four kinds it registers.
class PictureCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit PictureCanvas(QWidget *parent);

    std::function<void(QPainter &g, const QRect &area)> Paint;
    /// A press at a canvas position; true claims it.
    std::function<bool(int x, int y)> MouseDown;
    /// The pointer moved with the button held after a claimed press.
    std::function<void(int x, int y)> MouseDrag;
    /// The pointer moved with no button held.
    std::function<void(int x, int y)> MouseMove;
    /// A drop of a file of an accepted kind; an empty path when the drop carries no file.
    std::function<void(const QString &file)> DropObject;

    /// The kinds of file a drop may carry: "PICT", "JPEG", "GIF" and "BMP", told by the name's extension.
    /// PNG, TIFF and MPO files, which the open dialog offers, are not among them.
    static bool IsDroppableFile(const QString &path);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};
