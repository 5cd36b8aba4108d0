#pragma once

// The user's side of the small dialogs: the scripted user, and typing into a field.

#include "ScriptedUiServices.h"

#include <QLineEdit>
#include <QTest>

/// Replaces a field's text by typing, as the user does.
inline void TypeOver(QLineEdit *field, const QString &text)
{
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}
