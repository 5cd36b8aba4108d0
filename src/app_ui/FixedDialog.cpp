/*
 * Sets up small modal dialogs and their buttons. Both public button functions go through
 * AddButton, which places the button and connects its click to the action wrapped by Reporting,
 * and then settle how the button answers Return.
 */
#include "FixedDialog.h"

#include "ReportingErrors.h"

#include <QDialog>
#include <QPushButton>

void SetUpFixedDialog(QDialog &dialog, const QString &title, QSize size)
{
    dialog.setWindowTitle(title);
    // This replaces all the window's flags and hides a dialog already on screen, so the set-up
    // belongs before showing it.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setModal(true);
    dialog.setFixedSize(size);
}

namespace {

QPushButton *AddButton(QDialog &dialog, const QString &text, const QRect &place, std::function<void()> action)
{
    auto *button = new QPushButton(text, &dialog);
    button->setGeometry(place);
    QObject::connect(button, &QPushButton::clicked, &dialog, Reporting(std::move(action)));
    return button;
}

} // namespace

QPushButton *AddDefaultButton(QDialog &dialog, const QString &text, const QRect &place, std::function<void()> action)
{
    QPushButton *button = AddButton(dialog, text, place, std::move(action));
    button->setDefault(true);
    return button;
}

QPushButton *AddCancelButton(QDialog &dialog, const QRect &place, std::function<void()> action)
{
    QPushButton *button = AddButton(dialog, QStringLiteral("Cancel"), place, std::move(action));
    button->setAutoDefault(false);
    return button;
}
