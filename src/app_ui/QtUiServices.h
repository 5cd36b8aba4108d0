/*
 * Declares the interactive side of the UI services: each override blocks on a Qt dialog or menu
 * and returns what the user decided. Services not overridden here come from the base class.
 */
#pragma once

#include "app/PlainUiServices.h"

/// @brief The real user: Qt's own dialogs, and the desktop's services as PlainUiServices has them.
class QtUiServices : public PlainUiServices
{
public:
    void messageBox(const QString &message, int icon) override;
    void msgBox(const QString &message) override;
    Answer question(QWidget *parent, const QString &message, const QString &action, const QString &alternate,
                    const QString &cancel, int icon) override;
    QString openFile(QWidget *parent, const QStringList &filters, const QString &title,
                     const QString &startFolder) override;
    SaveFileResult saveFile(QWidget *parent, const QString &defaultName, const QStringList &filters,
                            const QString &initialFilter) override;
    QString chooseFolder(QWidget *parent, const QString &prompt, const QString &startFolder) override;
    // `color` is both the starting colour and the result, written only when this returns true.
    bool selectColor(QWidget *parent, QColor &color, const QString &prompt) override;
    bool pageSetup(QWidget *parent, QPrinter &printer) override;
    // `copies` is output only: its incoming value does not preset the dialog.
    bool printDialog(QWidget *parent, QPrinter &printer, int &copies) override;
    QAction *contextMenu(QMenu &menu, const QPoint &globalPos) override;
    int showModal(QDialog &dialog) override;
};
