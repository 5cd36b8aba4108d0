#pragma once

#include "UiServices.h"

/// @brief The services a program has before it installs its windows' own (QtUiServices): the keyboard,
///        the screen and the desktop's browser, which need no window. Nothing here can show a dialog, so
///        every question to the user throws: reaching one means the program asked before it installed
///        the services that can answer.
class PlainUiServices : public UiServices
{
public:
    /// @throws RuntimeException always.
    void messageBox(const QString &message, int icon) override;
    /// @throws RuntimeException always.
    void msgBox(const QString &message) override;
    /// @throws RuntimeException always.
    Answer question(QWidget *parent, const QString &message, const QString &action, const QString &alternate,
                    const QString &cancel, int icon) override;
    /// @throws RuntimeException always.
    QString openFile(QWidget *parent, const QStringList &filters, const QString &title,
                     const QString &startFolder) override;
    /// @throws RuntimeException always.
    SaveFileResult saveFile(QWidget *parent, const QString &defaultName, const QStringList &filters,
                            const QString &initialFilter) override;
    /// @throws RuntimeException always.
    QString chooseFolder(QWidget *parent, const QString &prompt, const QString &startFolder) override;
    /// @throws RuntimeException always.
    bool selectColor(QWidget *parent, QColor &color, const QString &prompt) override;
    /// @throws RuntimeException always.
    bool pageSetup(QWidget *parent, QPrinter &printer) override;
    /// @throws RuntimeException always.
    bool printDialog(QWidget *parent, QPrinter &printer, int &copies) override;
    /// @throws RuntimeException always.
    QAction *contextMenu(QMenu &menu, const QPoint &globalPos) override;
    /// @throws RuntimeException always.
    int showModal(QDialog &dialog) override;
    bool openUrl(const QUrl &url) override;
    Qt::KeyboardModifiers keyboardModifiers() override;
    QRect screenGeometry() override;
};
