/*
 * Keeps a swatch's grey in its palette, so the colour painted is also the one read back.
 */
#include "GreySwatch.h"

#include <QFrame>

QFrame *MakeGreySwatch(QWidget *parent, const QRect &place, int grey)
{
    auto *swatch = new QFrame(parent);
    swatch->setGeometry(place);
    swatch->setFrameStyle(QFrame::Box | QFrame::Plain);
    swatch->setLineWidth(1);
    // Without this the frame would not fill itself with its Window colour.
    swatch->setAutoFillBackground(true);
    SetSwatchGrey(swatch, grey);
    return swatch;
}

void SetSwatchGrey(QFrame *swatch, int grey)
{
    QPalette palette = swatch->palette();
    // Qt picks the group by the widget's state, so all three must match for the grey to stay the
    // same.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, QColor(grey, grey, grey));
        palette.setColor(group, QPalette::WindowText, QColor(0, 0, 0));
    }
    swatch->setPalette(palette);
}

QRgb SwatchColor(const QFrame *swatch)
{
    return swatch->palette().color(QPalette::Window).rgb();
}
