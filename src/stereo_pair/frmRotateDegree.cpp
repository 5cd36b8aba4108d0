/*
 * Asks for an angle in a modal dialog and hands back the number typed. The constructor builds the
 * controls before it focuses the field, and the answer travels from the field through
 * OnRotateClicked into myDegrees, which AskRotateDegrees reads once the modal run is over.
 */
#include "frmRotateDegree.h"

#include "app/LayoutFont.h"
#include "app/Module1.h"
#include "app/NumberText.h"
#include "app/UiServices.h"
#include "app_ui/FixedDialog.h"
#include "app_ui/LayoutControls.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

using LayoutControls::InsideBox;

std::optional<double> AskRotateDegrees(QWidget *parent)
{
    frmRotateDegree dialog(parent);
    Ui().showModal(dialog);
    return dialog.typedDegrees();
}

frmRotateDegree::frmRotateDegree(QWidget *parent) : QDialog(parent)
{
    SetUpFixedDialog(*this, QStringLiteral("Rotate Degrees"), QSize(224, 140));
    setFont(LayoutFont(font(), 12));
    CreateControls();
    degreesField->setFocus();
    degreesField->selectAll();
}

void frmRotateDegree::CreateControls()
{
    degreesBox = LayoutControls::MakeGroupBox(this, QString(), QRect(20, 14, 184, 72));

    degreesCaption = LayoutControls::MakeLabel(degreesBox, QStringLiteral("Degrees"),
                                               InsideBox(degreesBox, QRect(29, 43, 62, 20)), Qt::AlignLeft);
    degreesCaption->setStyleSheet(QStringLiteral("color: black;"));

    degreesField = new QLineEdit(QStringLiteral("0"), degreesBox);
    degreesField->setGeometry(InsideBox(degreesBox, QRect(103, 42, 80, 22)));

    rotateButton =
        AddDefaultButton(*this, QStringLiteral("Rotate"), QRect(124, 98, 80, 22), [this] { OnRotateClicked(); });
}

void frmRotateDegree::OnRotateClicked()
{
    if (degreesField->text().trimmed().isEmpty()) {
        Module1::ShowMessageBox(QStringLiteral("Please enter a degree."), 0);
        return;
    }
    // Stored before accept(), so the value is in place when the dialog ends. An entry of "0" still
    // counts as an answer: the optional then holds 0.0.
    myDegrees = Val(degreesField->text());
    accept();
}

// QDialog sends both Escape and a close request here, so the empty body keeps the dialog open;
// accept() does not pass through it.
void frmRotateDegree::reject() {}
