#pragma once

#include "picture/Picture.h"

#include <QWidget>

#include <functional>

/// @brief A batch window's 140 x 140 preview: the picture stretched over the whole canvas, or, while
///        there is none, the empty look with a mark centred at its own size. A press runs the window's
///        handler.
class BatchPreviewCanvas : public QWidget
{
    Q_OBJECT

public:
    /// A preview at `place` of `parent`.
    BatchPreviewCanvas(QWidget *parent, const QRect &place);

    /// What the canvas shows: the picture, and the mark for when the picture is nil.
    std::function<Picture()> picture;
    std::function<Picture()> mark;
    std::function<void()> pressed;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};
