#pragma once

#include <QWidget>

#include <functional>

/// @brief The depth-map creator's drawing area: it shows what its paint handler draws, reports every
///        move of the mouse with no button held, and every press.
/// @note Moves with a button held are not reported: holding the button neither stamps again nor moves
///       the preview.
class CreatorCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit CreatorCanvas(QWidget *parent);

    std::function<void(QPainter &g)> Paint;
    std::function<void(int x, int y)> MouseMove;
    std::function<void(int x, int y)> MouseDown;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};
