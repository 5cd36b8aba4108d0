#pragma once

#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRect>
#include <QStringList>
#include <QWidget>

/// The controls of the batch windows that the shared layout helpers do not make, each at a fixed
/// rectangle of its parent.
namespace BatchLayout {

/// How many pixels high the batch windows draw the captions of their labels, boxes and buttons that
/// choose.
constexpr int kCaptionPoints = 12;

inline QPushButton *MakeButton(QWidget *parent, const QString &caption, const QRect &place)
{
    auto *button = new QPushButton(caption, parent);
    button->setGeometry(place);
    return button;
}

inline QComboBox *MakeMenu(QWidget *parent, const QRect &place, const QStringList &rows)
{
    auto *menu = new QComboBox(parent);
    menu->setGeometry(place);
    menu->addItems(rows);
    menu->setCurrentIndex(0);
    return menu;
}

/// A run's progress bar, empty, without its percentage text.
inline QProgressBar *MakeProgressBar(QWidget *parent, const QRect &place)
{
    auto *bar = new QProgressBar(parent);
    bar->setGeometry(place);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

} // namespace BatchLayout
