#include "DocumentWindow.h"

#include "app/UiServices.h"
#include "frmError.h"

DocumentWindow::DocumentWindow(QString documentName) : myDocumentName(std::move(documentName)) {}

void DocumentWindow::setModified(bool value)
{
    setWindowModified(value);
    isDirty = value;
}

bool DocumentWindow::Check4Save()
{
    if (!Modified())
        return false;
    const QString save = QStringLiteral("Save ") + myDocumentName;
    // Closing the question without a button answers "Cancel", so the document is never dropped unasked.
    switch (Ui().question(this, save, save, QStringLiteral("Discard ") + myDocumentName, QStringLiteral("Cancel"), 3)) {
    case UiServices::Answer::Action:
        // A save that fails keeps the window: closing on it would lose what the user meant to keep.
        try {
            return !SaveDocument();
        } catch (const std::exception &error) {
            ShowErrorReport(error);
            return true;
        }
    case UiServices::Answer::Alternate:
        return false;
    case UiServices::Answer::Cancel:
        break;
    }
    return true;
}

bool DocumentWindow::_mnuDualImageClose_Action()
{
    close();
    return false;
}

bool DocumentWindow::Event_CancelClose(bool appQuitting)
{
    WorkWindow::Event_CancelClose(appQuitting);
    if (isDirty)
        return Check4Save();
    return false;
}
