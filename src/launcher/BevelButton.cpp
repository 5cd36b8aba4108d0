/*
 * Paints a tool button in two passes: the style draws the bevel, then the icon and caption go
 * where iconRect and captionRect put them. The caption's place is derived from the icon's, so a
 * new icon size moves both.
 */
#include "BevelButton.h"

#include "app_ui/ReportingErrors.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

BevelButton::BevelButton(QWidget *parent) : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    QPalette captionColour = palette();
    captionColour.setColor(QPalette::ButtonText, Qt::black);
    setPalette(captionColour);
}

QRect BevelButton::iconRect() const
{
    const QSize size = iconSize();
    return QRect(QPoint(IconOffset, (height() - size.height()) / 2), size);
}

QRect BevelButton::captionRect() const
{
    // QRect::right() is the last pixel inside, hence the + 1. A 32 pixel icon ends at 39, so the
    // caption starts at 48; a 270 pixel button leaves it 214.
    const int left = iconRect().right() + 1 + CaptionGap;
    return QRect(left, 0, std::max(0, width() - left - CaptionGap), height());
}

void BevelButton::paintEvent(QPaintEvent *)
try {
    QStylePainter painter(this);
    QStyleOptionToolButton bevel;
    initStyleOption(&bevel);
    // Without text and icon in the option, the style cannot draw them a second time in its own
    // place.
    bevel.text.clear();
    bevel.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, bevel);

    icon().paint(&painter, iconRect(), Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    painter.drawItemText(captionRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, palette(), isEnabled(),
                         text(), QPalette::ButtonText);
} catch (...) {
    ReportCaughtError();
}
