#include "frmScrollOffset.h"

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

/// The offset as the field shows it: whole numbers as plain digits, with a minus sign when negative.
QString OffsetText(double value)
{
    return QString::number(value, 'g', 15);
}

} // namespace

frmScrollOffset::frmScrollOffset(QWidget *parent) : QDialog(parent)
{
    SetUpFixedDialog(*this, QStringLiteral("Scroll Offset"), QSize(267, 140));
    CreateControls();
    Event_Open();
}

void frmScrollOffset::CreateControls()
{
    GroupBox1 = new QGroupBox(QString(), this);
    GroupBox1->setGeometry(20, 15, 227, 71);
    SetTextSize(GroupBox1, 12);

    // The two framed controls are placed in window coordinates, made relative to the group box.
    Label1 = new QLabel(QStringLiteral("Offset"), GroupBox1);
    Label1->setGeometry(32 - 20, 43 - 15, 50, 20);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Label1->setStyleSheet(QStringLiteral("color: black;"));
    Label1->setAutoFillBackground(true);
    SetTextSize(Label1, 12);

    TextField1 = new QLineEdit(GroupBox1);
    TextField1->setGeometry(94 - 20, 42 - 15, 141, 22);
    TextField1->setAlignment(Qt::AlignLeft);
    SetTextSize(TextField1, 12);

    PushButton1 =
        AddDefaultButton(*this, QStringLiteral("OK"), QRect(167, 101, 80, 22), [this] { PushButton1_Action(); });
    PushButton2 = AddCancelButton(*this, QRect(20, 101, 80, 22), [this] { PushButton2_Action(); });
}

void frmScrollOffset::Event_Open()
{
    TextField1->setText(OffsetText(Module1::gDouble));
    TextField1->selectAll();
    TextField1->setFocus();
}

void frmScrollOffset::PushButton1_Action()
{
    Module1::gDouble = Val(TextField1->text());
    accept();
}

void frmScrollOffset::PushButton2_Action()
{
    reject();
}
