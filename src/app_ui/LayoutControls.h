#pragma once

#include <QRect>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QSlider;
class QWidget;

/// @brief Plain controls as the window layouts place them: at a fixed rectangle of their parent, with
///        the settings the layouts give them everywhere. Windows add what is theirs alone afterwards.
namespace LayoutControls {

/// A caption, centred vertically and aligned across by `alignment`; drawn `points` pixels high, or in
/// the default font for 0.
QLabel *MakeLabel(QWidget *parent, const QString &text, const QRect &place, Qt::Alignment alignment, int points = 0);

/// Where a control given in its window's coordinates lies inside `box`: the layouts place every control
/// by window coordinates, as the window's design gives them, and a box's children are placed from its
/// corner.
QRect InsideBox(const QWidget *box, const QRect &place);

/// A group box titled `title`, its title drawn `points` pixels high (the default font for 0).
QGroupBox *MakeGroupBox(QWidget *parent, const QString &title, const QRect &place, int points = 0);

QCheckBox *MakeCheckBox(QWidget *parent, const QString &text, const QRect &place, bool checked);

/// A slider without tick marks that steps by 1 and by `pageStep` a page; without `tracking` it reports
/// its value only where it is let go.
QSlider *MakeSlider(QWidget *parent, Qt::Orientation orientation, const QRect &place, int minimum, int maximum,
                    int value, int pageStep, bool tracking = true);

} // namespace LayoutControls
