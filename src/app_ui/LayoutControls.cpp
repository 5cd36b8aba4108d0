/*
 * Creates labels, boxes and sliders at fixed rectangles of a parent, which owns them. The
 * functions keep no state; a control meant for a group box first has its window rectangle
 * converted by InsideBox.
 */
#include "LayoutControls.h"

#include "app/LayoutFont.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>

namespace LayoutControls {

QLabel *MakeLabel(QWidget *parent, const QString &text, const QRect &place, Qt::Alignment alignment, int points)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(place);
    label->setAlignment(alignment | Qt::AlignVCenter);
    if (points > 0)
        label->setFont(LayoutFont(label->font(), points));
    return label;
}

QRect InsideBox(const QWidget *box, const QRect &place)
{
    // Only the corner moves, the size stays: with the box at (20, 100), a place at (30, 120)
    // becomes (10, 20). The box's position counts from its own parent, so the box must sit
    // directly in the window.
    return place.translated(-box->pos());
}

QGroupBox *MakeGroupBox(QWidget *parent, const QString &title, const QRect &place, int points)
{
    auto *box = new QGroupBox(title, parent);
    box->setGeometry(place);
    if (points > 0)
        box->setFont(LayoutFont(box->font(), points));
    return box;
}

QCheckBox *MakeCheckBox(QWidget *parent, const QString &text, const QRect &place, bool checked)
{
    auto *box = new QCheckBox(text, parent);
    box->setGeometry(place);
    box->setChecked(checked);
    return box;
}

QSlider *MakeSlider(QWidget *parent, Qt::Orientation orientation, const QRect &place, int minimum, int maximum,
                    int value, int pageStep, bool tracking)
{
    auto *slider = new QSlider(orientation, parent);
    slider->setGeometry(place);
    // The range comes before the value: a new slider runs from 0 to 99 and would cut a value of
    // 150 down to 99.
    slider->setRange(minimum, maximum);
    slider->setValue(value);
    slider->setSingleStep(1);
    slider->setPageStep(pageStep);
    slider->setTracking(tracking);
    slider->setTickPosition(QSlider::NoTicks);
    return slider;
}

} // namespace LayoutControls
