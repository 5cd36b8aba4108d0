#include "frmRotateDegree.h"

#include "app/FixedDialog.h"
#include "app/LayoutFont.h"
#include "app/Module1.h"
#include "app/NumberText.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {

void SetTextSize(QWidget *control, int points)
{
    control->setFont(LayoutFont(control->font(), points));
}

} // namespace

frmRotateDegree::frmRotateDegree(QWidget *parent) : QDialog(parent)
{
    SetUpFixedDialog(*this, QStringLiteral("Rotate Degrees"), QSize(224, 140));
    SetTextSize(this, 12);
    CreateControls();
    TextField1_Open();
}

void frmRotateDegree::CreateControls()
{
    GroupBox1 = new QGroupBox(QString(), this);
    GroupBox1->setGeometry(20, 14, 184, 72);

    // The two framed controls are placed in window coordinates, made relative to the group box.
    Label1 = new QLabel(QStringLiteral("Degrees"), GroupBox1);
    Label1->setGeometry(29 - 20, 43 - 14, 62, 20);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Label1->setStyleSheet(QStringLiteral("color: black;"));

    TextField1 = new QLineEdit(QStringLiteral("0"), GroupBox1);
    TextField1->setGeometry(103 - 20, 42 - 14, 80, 22);

    PushButton1 =
        AddDefaultButton(*this, QStringLiteral("Rotate"), QRect(124, 98, 80, 22), [this] { PushButton1_Action(); });
}

void frmRotateDegree::TextField1_Open()
{
    TextField1->setFocus();
    TextField1->selectAll();
}

void frmRotateDegree::PushButton1_Action()
{
    if (TextField1->text().trimmed().isEmpty()) {
        Module1::ShowMessageBox(QStringLiteral("Please enter a degree."), 0);
        return;
    }
    Module1::gDouble = Val(TextField1->text());
    accept();
}

void frmRotateDegree::reject() {}
