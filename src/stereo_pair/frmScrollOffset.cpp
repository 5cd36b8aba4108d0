/*
 * Asks for a whole-number offset in a modal dialog that opens on the current one. OnOkClicked puts
 * the typed number in myTyped and ends the dialog; AskScrollOffset then turns it into an integer,
 * or returns nothing if myTyped was never set.
 */
#include "frmScrollOffset.h"

#include "app/LayoutFont.h"
#include "app/NumberText.h"
#include "app/UiServices.h"
#include "app_ui/FixedDialog.h"
#include "app_ui/LayoutControls.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

using LayoutControls::InsideBox;

std::optional<int> AskScrollOffset(QWidget *parent, int offset)
{
    frmScrollOffset dialog(offset, parent);
    Ui().showModal(dialog);
    // The test is whether a number was taken, not whether it is nonzero: a typed 0 comes back as
    // offset 0 and is not mistaken for a cancel.
    if (const std::optional<double> typed = dialog.typedOffset())
        return TruncateToInteger(*typed);
    return std::nullopt;
}

frmScrollOffset::frmScrollOffset(int offset, QWidget *parent) : QDialog(parent)
{
    SetUpFixedDialog(*this, QStringLiteral("Scroll Offset"), QSize(267, 140));
    CreateControls();
    offsetField->setText(QString::number(offset));
    offsetField->selectAll();
    offsetField->setFocus();
}

void frmScrollOffset::CreateControls()
{
    offsetBox = LayoutControls::MakeGroupBox(this, QString(), QRect(20, 15, 227, 71), 12);

    offsetCaption = LayoutControls::MakeLabel(offsetBox, QStringLiteral("Offset"),
                                              InsideBox(offsetBox, QRect(32, 43, 50, 20)), Qt::AlignLeft, 12);
    offsetCaption->setStyleSheet(QStringLiteral("color: black;"));
    offsetCaption->setAutoFillBackground(true);

    offsetField = new QLineEdit(offsetBox);
    offsetField->setGeometry(InsideBox(offsetBox, QRect(94, 42, 141, 22)));
    offsetField->setAlignment(Qt::AlignLeft);
    offsetField->setFont(LayoutFont(offsetField->font(), 12));

    okButton = AddDefaultButton(*this, QStringLiteral("OK"), QRect(167, 101, 80, 22), [this] { OnOkClicked(); });
    // reject() leaves myTyped unset, which is how a cancel reaches the caller.
    cancelButton = AddCancelButton(*this, QRect(20, 101, 80, 22), [this] { reject(); });
}

void frmScrollOffset::OnOkClicked()
{
    myTyped = Val(offsetField->text());
    accept();
}
