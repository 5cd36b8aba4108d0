#pragma once

#include "picture/Picture.h"

#include <QFutureWatcher>
#include <QWidget>

#include <functional>

/// @brief A batch window's 140 x 140 preview: the picture stretched over the whole canvas, or, while
///        there is none, the empty look with a mark centred at its own size. A press runs the window's
///        handler.
/// @note Scaling a camera's picture down to the preview takes longer than a frame: a large picture is
///       scaled on the pool while the canvas goes on showing what it showed, so that a run's window
///       never waits for its previews.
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

private:
    /// The preview of `shown` at the canvas's size, or the last one made while it is being scaled.
    Picture PreviewOf(const Picture &shown);

    Picture myPreview;
    qint64 myPreviewKey = 0; ///< the cacheKey of the picture myPreview shows
    qint64 myScalingKey = 0; ///< the cacheKey of the picture being scaled, 0 when none is
    QFutureWatcher<Picture> myScaling;
};
