/*
 * Lays out a fixed-size dialog for an error report and shows it on request. ShowErrorReport turns
 * the exception into text, fills the report field of a fresh dialog and hands the dialog to Ui()
 * to run modally. From there the two buttons act on what the dialog already holds: one copies the
 * field's text, the other ends the modal run.
 */
#include "frmError.h"

#include "ReportingErrors.h"
#include "app/ErrorReport.h"
#include "app/LayoutFont.h"
#include "app/UiServices.h"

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

    reportField = new QPlainTextEdit(this);
    reportField->setGeometry(20, 14, 500, 258);
    reportField->setReadOnly(true);
    reportField->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Lines wrap at the widget's width, so nothing extends sideways to scroll to.
    reportField->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    reportField->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Must follow setReadOnly, which sets interaction flags of its own.
    reportField->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    reportField->setTabChangesFocus(true);
    reportField->setFont(LayoutFont(reportField->font(), 12));

    noticeLabel = new QLabel(QStringLiteral("If you receive this error message box, please copy the above error and "
                                            "send it to us along with what appeared to cause the error."),
                             this);
    noticeLabel->setGeometry(20, 284, 500, 34);
    noticeLabel->setWordWrap(true);
    noticeLabel->setAlignment(Qt::AlignCenter);
    noticeLabel->setFont(LayoutFont(noticeLabel->font(), 12));

    copyButton = new QPushButton(QStringLiteral("Copy"), this);
    copyButton->setGeometry(20, 330, 80, 22);
    // Without auto-default, Return still presses Close while Copy has the focus; Space presses
    // Copy.
    copyButton->setAutoDefault(false);

    closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setGeometry(440, 330, 80, 22);
    closeButton->setDefault(true);

    setTabOrder(reportField, copyButton);
    setTabOrder(copyButton, closeButton);

    connect(copyButton, &QPushButton::clicked, this, Reporting(this, &frmError::OnCopyClicked));
    connect(closeButton, &QPushButton::clicked, this, Reporting(this, &frmError::OnCloseClicked));
}

// The whole report goes to the clipboard, whatever part of it is selected.
void frmError::OnCopyClicked()
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(reportField->toPlainText());
}

void frmError::OnCloseClicked()
{
    // Escape ends the dialog through reject as well, so both ways out give the same result.
    reject();
}

void ShowErrorReport(const std::exception &error)
{
    // Declared outside the try so that the fallback box can still show the text when only the
    // window failed; it is empty there if making the text threw.
    QString report;
    try {
        report = ErrorReportText(error);
        frmError window;
        window.reportField->setPlainText(report);
        Ui().showModal(window);
    } catch (...) {
        // Nothing may leave the error guard: an exception crossing the event loop would end the program.
        try {
            Ui().msgBox(report);
        } catch (...) {
        }
    }
}
