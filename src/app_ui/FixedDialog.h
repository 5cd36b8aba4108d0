#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class QDialog;
class QPushButton;

/// @brief Makes `dialog` one of the program's small modal dialogs: titled `title`, a content of `size`
///        that cannot be resized, and a title bar without close, minimise or maximise buttons, so that
///        the dialog's own buttons (and Escape, where the dialog allows it) are the only ways out.
void SetUpFixedDialog(QDialog &dialog, const QString &title, QSize size);

/// @brief The button that Return presses ("OK", "Rotate"): `text` at `place`, the dialog's default
///        button, running `action` when clicked.
QPushButton *AddDefaultButton(QDialog &dialog, const QString &text, const QRect &place, std::function<void()> action);

/// @brief "Cancel" at `place`, running `action` when clicked. It never becomes the default button, so
///        Return goes on pressing the default button even while "Cancel" has the focus.
/// @code
///   const auto ok = [this] { OnOkClicked(); };
///   okButton = AddDefaultButton(*this, QStringLiteral("OK"), QRect(167, 101, 80, 22), ok);
///   cancelButton = AddCancelButton(*this, QRect(20, 101, 80, 22), [this] { reject(); });
/// @endcode
QPushButton *AddCancelButton(QDialog &dialog, const QRect &place, std::function<void()> action);
