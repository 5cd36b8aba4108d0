#pragma once

#include "app_ui/QtUiServices.h"

#include <QStringList>

/// @brief The user of a window benchmark: each open dialog answers the next file of a list, a question
///        its first button, and messages are kept instead of shown, so that nothing waits for a person
///        and a benchmark can tell a run that failed.
class AnsweringUi : public QtUiServices
{
public:
    QStringList files;
    QStringList messages;

    QString openFile(QWidget *, const QStringList &, const QString &, const QString &) override
    {
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    void messageBox(const QString &message, int) override { messages << message; }
    void msgBox(const QString &message) override { messages << message; }
    Answer question(QWidget *, const QString &message, const QString &, const QString &, const QString &, int) override
    {
        messages << message;
        return Answer::Action;
    }
};
