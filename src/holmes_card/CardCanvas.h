#pragma once

#include "app_ui/WindowCanvas.h"

#include <QStringList>

/// @brief An owner-drawn area of the card maker and its dialogs, taking dropped files only of the kinds
///        it is given.
class CardCanvas : public WindowCanvas
{
    Q_OBJECT

public:
    using WindowCanvas::WindowCanvas;

    /// Takes dropped files of the kinds named (see DropKindAccepts); off by default.
    void AcceptFileDrop(const QStringList &kinds);

    /// True when a file named `file` is of one of `kinds`: "JPEG" (.jpg, .jpeg), "GIF", "BMP", "MPO",
    /// "PICT" (.pict, .pct, .pic), by its extension in any letter case.
    static bool DropKindAccepts(const QStringList &kinds, const QString &file);

protected:
    /// A drag that carries no file is taken, so that its drop can tell the user so.
    bool TakesDrag(const QString &file) const override;

private:
    QStringList myDropKinds;
};
