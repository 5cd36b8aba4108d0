#pragma once

#include "app/LayoutFont.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QRect>
#include <QStringList>
#include <QWidget>

/// The building helpers of the batch windows, whose layouts give every place in the window's content
/// coordinates, also for controls inside a group box.
namespace BatchLayout {

/// Places `control` inside its parent at `windowPlace`, given in the coordinates of `content`.
template <class Control> Control *Place(Control *control, QWidget *content, const QRect &windowPlace)
{
    QWidget *parent = control->parentWidget();
    const QPoint origin = parent == content ? QPoint() : parent->mapTo(content, QPoint());
    control->setGeometry(windowPlace.translated(-origin));
    return control;
}

inline QGroupBox *MakeGroupBox(QWidget *parent, QWidget *content, const QString &caption, const QRect &place)
{
    auto *box = Place(new QGroupBox(caption, parent), content, place);
    box->setFont(LayoutFont(box->font(), 12));
    return box;
}

/// A check box, radio button or label at 12 points.
template <class Control>
Control *MakeCaptioned(QWidget *parent, QWidget *content, const QString &caption, const QRect &place)
{
    auto *control = Place(new Control(caption, parent), content, place);
    control->setFont(LayoutFont(control->font(), 12));
    return control;
}

/// A label drawing its text on an opaque background, as the batch windows' labels do.
inline QLabel *MakeLabel(QWidget *parent, QWidget *content, const QString &caption, const QRect &place,
                         Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *label = MakeCaptioned<QLabel>(parent, content, caption, place);
    label->setAutoFillBackground(true);
    label->setAlignment(alignment);
    return label;
}

inline QComboBox *MakePopupMenu(QWidget *parent, QWidget *content, const QStringList &rows, const QRect &place)
{
    auto *menu = Place(new QComboBox(parent), content, place);
    menu->addItems(rows);
    menu->setCurrentIndex(0);
    return menu;
}

/// A run's progress bar, empty, without its percentage text.
inline QProgressBar *MakeProgressBar(QWidget *parent, QWidget *content, const QRect &place)
{
    auto *bar = Place(new QProgressBar(parent), content, place);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

} // namespace BatchLayout
