#pragma once

#include "WorkWindow.h"

#include <QString>

/// @brief A work window with one document that can be left unsaved: its unsaved state, the title bar's
///        mark, the save question on close and the "Close" item's handler.
/// @note The question names the document ("Save Anaglyph", "Discard Anaglyph", "Cancel"); each window
///       says how its document is saved through SaveDocument.
class DocumentWindow : public WorkWindow
{
    Q_OBJECT

public:
    bool isDirty = false;

    bool Modified() const { return isDirty; }
    /// Sets the unsaved state and the title bar's mark with it.
    void setModified(bool value);
    /// The save question; true keeps the window open.
    bool Check4Save();
    bool _mnuDualImageClose_Action();

protected:
    /// `documentName` completes the save question's texts: "Save " and "Discard " followed by it.
    explicit DocumentWindow(QString documentName);

    /// Saves the document for the save question; true when it was written.
    virtual bool SaveDocument() = 0;

    bool Event_CancelClose(bool appQuitting) override;

private:
    QString myDocumentName;
};
