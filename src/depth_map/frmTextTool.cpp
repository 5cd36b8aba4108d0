/*
 * Asks for one line of text in a modal dialog and hands it back as an optional. AskTextToolCaption
 * builds the dialog on the stack, shows it and then reads the stored choice, which only
 * OnSetClicked fills in.
 */
#include "frmTextTool.h"

#include "app/LayoutFont.h"
#include "app/Module1.h"
#include "app/UiServices.h"
#include "app_ui/FixedDialog.h"
#include "app_ui/LayoutControls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmTextTool::frmTextTool(QWidget *parent) : QDialog(parent)
{
    SetUpFixedDialog(*this, QStringLiteral("Text Tool Caption"), QSize(356, 90));
    CreateControls();
    // The field exists only after CreateControls, so the focus is set last.
    captionField->setFocus();
}

void frmTextTool::CreateControls()
{
    captionLabel = LayoutControls::MakeLabel(this, QStringLiteral("Caption"), QRect(21, 14, 58, 20), Qt::AlignLeft, 12);

    captionField = new QLineEdit(this);
    captionField->setGeometry(83, 14, 253, 22);
    captionField->setFont(LayoutFont(captionField->font(), 12));

    setButton = AddDefaultButton(*this, QStringLiteral("&Set"), QRect(256, 52, 80, 22), [this] { OnSetClicked(); });
    cancelButton = AddCancelButton(*this, QRect(20, 52, 80, 22), [this] { reject(); });
    cancelButton->setText(QStringLiteral("&Cancel"));
}

void frmTextTool::OnSetClicked()
{
    const QString caption = captionField->text().trimmed();
    if (caption.isEmpty()) {
        Module1::ShowMessageBox(QStringLiteral("Please enter a caption for the text tool."), 0);
        return;
    }
    // Stored before accept() closes the dialog, because the caller reads this value and not the
    // dialog's result code. A caption of "  Tree " is kept as "Tree".
    myChosen = caption;
    accept();
}

std::optional<QString> AskTextToolCaption(QWidget *parent)
{
    frmTextTool dialog(parent);
    Ui().showModal(dialog);
    return dialog.chosenCaption();
}
