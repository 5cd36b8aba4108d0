#include "frmTextTool.h"

#include "app/FixedDialog.h"
#include "app/LayoutFont.h"
#include "app/Module1.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmTextTool::frmTextTool(QWidget *parent) : QDialog(parent)
{
    SetUpFixedDialog(*this, QStringLiteral("Text Tool Caption"), QSize(356, 90));
    CreateControls();
    EditField1->setFocus();
}

void frmTextTool::CreateControls()
{
    StaticText1 = new QLabel(QStringLiteral("Caption"), this);
    StaticText1->setGeometry(21, 14, 58, 20);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StaticText1->setFont(LayoutFont(StaticText1->font(), 12));

    EditField1 = new QLineEdit(this);
    EditField1->setGeometry(83, 14, 253, 22);
    EditField1->setFont(LayoutFont(EditField1->font(), 12));

    PushButton1 =
        AddDefaultButton(*this, QStringLiteral("&Set"), QRect(256, 52, 80, 22), [this] { PushButton1_Action(); });
    PushButton2 = AddCancelButton(*this, QRect(20, 52, 80, 22), [this] { reject(); });
    PushButton2->setText(QStringLiteral("&Cancel"));
}

void frmTextTool::PushButton1_Action()
{
    const QString caption = EditField1->text().trimmed();
    if (caption.isEmpty()) {
        Module1::ShowMessageBox(QStringLiteral("Please enter a caption for the text tool."), 0);
        return;
    }
    Module1::gString = caption;
    accept();
}

void frmTextTool::reject()
{
    Module1::gString.clear();
    QDialog::reject();
}
