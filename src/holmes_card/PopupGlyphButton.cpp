/*
 * Draws a small glyph and turns a left-button press and release into a call of Click. The Qt event
 * handlers only unpack the event and hand it to Paint, MouseDown and MouseUp. Accepting the press
 * makes Qt deliver the release here even when the pointer has left the control, which is why
 * MouseUp judges by position alone. Each handler catches and reports exceptions, because they must
 * not pass through Qt's event loop.
 */
#include "PopupGlyphButton.h"

#include "app_ui/ReportingErrors.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

QRgb LineColour(bool enabled)
{
    return enabled ? qRgb(0, 0, 0) : qRgb(0xC0, 0xC0, 0xC0);
}

/// Sets pixel (x, y) of an alpha picture to the opaque `colour`.
void SetPixel(Picture &picture, int x, int y, QRgb colour)
{
    reinterpret_cast<QRgb *>(picture.scanLine(y))[x] = colour;
}

} // namespace

PopupGlyphButton::PopupGlyphButton(QWidget *parent) : QWidget(parent)
{
    // No background of its own: the window shows through wherever the glyph is transparent.
    setAutoFillBackground(false);
    setCursor(Qt::PointingHandCursor);
}

Picture PopupGlyphButton::Glyph(int style, bool enabled)
{
    const bool triangle = style == 1;
    // GlyphPlace centres the triangle with the same 8 and 4, so the two places must change
    // together.
    Picture glyph = triangle ? NewAlphaPicture(8, 4) : NewAlphaPicture(12, 12);
    glyph.fill(Qt::transparent);
    const QColor line(LineColour(enabled));
    {
        // The block ends the painter before SetPixel writes to the picture's memory directly.
        QPainter g(&glyph);
        g.setPen(QPen(line, 1));
        if (triangle) {
            g.drawLine(1, 0, 6, 0);
            g.drawLine(2, 1, 5, 1);
            g.drawLine(3, 2, 4, 2);
        } else {
            for (int y : {3, 6, 9})
                g.drawLine(2, y, 10, y);
        }
    }
    if (triangle) {
        const QRgb right = enabled ? qRgb(0x8F, 0x8F, 0x8F) : qRgb(0xDB, 0xDB, 0xDB);
        const QRgb left = enabled ? qRgb(0x70, 0x70, 0x70) : qRgb(0xD5, 0xD5, 0xD5);
        // The grey pixels sit at both ends of each line: columns 0 and 7 beside the line from 1 to
        // 6 in row 0. Row 3 has no line, and its columns 3 and 4 form the tip.
        for (int i = 0; i < 4; ++i) {
            SetPixel(glyph, 7 - i, i, right);
            SetPixel(glyph, i, i, left);
        }
    }
    return glyph;
}

QPoint PopupGlyphButton::GlyphPlace(int style, QSize size)
{
    if (style != 1)
        return {0, 0};
    // Halves of real numbers, truncated toward zero: a 7-pixel control puts the glyph at 0, not -1.
    return {int((size.width() - 8) / 2.0), int((size.height() - 4) / 2.0)};
}

void PopupGlyphButton::Paint(QPainter &g)
{
    g.drawImage(GlyphPlace(Style, size()), Glyph(Style, isEnabled()));
}

bool PopupGlyphButton::MouseDown(int, int)
{
    return true;
}

void PopupGlyphButton::MouseUp(int x, int y)
{
    if (x < 0 || y < 0)
        return;
    // Click may be unset, and calling an empty std::function would throw.
    if (x <= width() && y <= height() && Click)
        Click();
}

void PopupGlyphButton::paintEvent(QPaintEvent *)
try {
    QPainter g(this);
    Paint(g);
} catch (...) {
    ReportCaughtError();
}

void PopupGlyphButton::mousePressEvent(QMouseEvent *event)
try {
    const QPoint at = event->position().toPoint();
    // An ignored press, such as one with the right button, is passed on to the parent widget.
    if (event->button() == Qt::LeftButton && MouseDown(at.x(), at.y()))
        event->accept();
    else
        event->ignore();
} catch (...) {
    ReportCaughtError();
}

void PopupGlyphButton::mouseReleaseEvent(QMouseEvent *event)
try {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    MouseUp(at.x(), at.y());
} catch (...) {
    ReportCaughtError();
}
