/*
 * Builds a fixed-size dialog with a read-only text field above a notice and two buttons. The
 * constructor places the controls as children of the dialog, which deletes them with itself, and
 * leaves the field empty. The copy handler reads the field only when clicked, so it takes whatever
 * text was put there since.
 */
#include "frmError.h"

#include "LayoutFont.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

frmError::frmError(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("Error Message"));
    setFixedSize(540, 372);

    EditField1 = new QPlainTextEdit(this);
    EditField1->setGeometry(20, 14, 500, 258);
    EditField1->setReadOnly(true);
    EditField1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EditField1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EditField1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Set after setReadOnly, which resets these flags itself and would otherwise override this
    // choice.
    EditField1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    EditField1->setTabChangesFocus(true);
    EditField1->setFont(LayoutFont(EditField1->font(), 12));

    StaticText1 = new QLabel(QStringLiteral("If you receive this error message box, please copy the above error and "
                                            "send it to us along with what appeared to cause the error."),
                             this);
    StaticText1->setGeometry(20, 284, 500, 34);
    StaticText1->setWordWrap(true);
    StaticText1->setAlignment(Qt::AlignCenter);
    StaticText1->setFont(LayoutFont(StaticText1->font(), 12));

    PushButton1 = new QPushButton(QStringLiteral("Copy"), this);
    PushButton1->setGeometry(20, 330, 80, 22);
    // Push buttons in a dialog are auto-default, so with the focus this one would take Return away
    // from "Close".
    PushButton1->setAutoDefault(false);

    PushButton2 = new QPushButton(QStringLiteral("Close"), this);
    PushButton2->setGeometry(440, 330, 80, 22);
    PushButton2->setDefault(true);

    setTabOrder(EditField1, PushButton1);
    setTabOrder(PushButton1, PushButton2);

    connect(PushButton1, &QPushButton::clicked, this, &frmError::PushButton1_Action);
    connect(PushButton2, &QPushButton::clicked, this, &frmError::PushButton2_Action);
}

// The whole report goes to the clipboard, whatever part of it is selected.
void frmError::PushButton1_Action()
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(EditField1->toPlainText());
}

void frmError::PushButton2_Action()
{
    // Escape and the title bar's close button end in reject() too, so every way out gives the same
    // result.
    reject();
}
