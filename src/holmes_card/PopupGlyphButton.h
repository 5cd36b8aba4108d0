#pragma once

#include "picture/Picture.h"

#include <QWidget>

#include <functional>

/// @brief A small owner-drawn button beside a field that opens the field's popup menu: a glyph that
///        reports a completed click, pressed and then released inside it.
/// @note Style 1 draws a small down-pointing triangle, centred; any other style three short lines in the
///       top-left corner. A disabled control draws in lighter greys but still reports clicks. The
///       control keeps no state of its own between paints or presses.
class PopupGlyphButton : public QWidget
{
    Q_OBJECT

public:
    explicit PopupGlyphButton(QWidget *parent = nullptr);

    int Style = 0;
    /// Raised once for a press released inside the control, its right and bottom edge lines included.
    std::function<void()> Click;

    /// The glyph picture (with an alpha channel) and where it is drawn, for a control of `size`.
    static Picture Glyph(int style, bool enabled);
    static QPoint GlyphPlace(int style, QSize size);

    void Paint(QPainter &g);
    bool MouseDown(int x, int y);
    void MouseUp(int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
