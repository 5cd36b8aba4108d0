#pragma once

// The user's side of the small dialogs: typing into a field, and a number handed to a dialog and back.

#include "ScriptedUiServices.h"

#include "app/Module1.h"
#include "app/NumberText.h"

#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <functional>

/// Replaces a field's text by typing, as the user does.
inline void TypeOver(QLineEdit *field, const QString &text)
{
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

/// Hands `value` to a number dialog as its window does (through Module1::gDouble), lets `user` act on
/// the dialog while it shows, and gives the whole number the window takes back.
template <class Dialog>
int ValueThroughDialog(ScriptedUiServices *ui, double value, const std::function<void(Dialog &)> &user)
{
    ui->expectModal([&](QDialog &dialog) {
        auto &shown = static_cast<Dialog &>(dialog);
        shown.show();
        user(shown);
        return shown.result();
    });
    Module1::gDouble = value;
    Dialog dialog;
    Ui().showModal(dialog);
    return TruncateToInteger(Module1::gDouble);
}
