#pragma once

#include <QDialog>

#include <exception>

class QLabel;
class QPlainTextEdit;
class QPushButton;

/// @brief The error report window: the report in a read-only text area, "Copy" to put it on the
///        clipboard, "Close" (Return and Escape) to go on.
class frmError : public QDialog
{
    Q_OBJECT

public:
    explicit frmError(QWidget *parent = nullptr);

    QPlainTextEdit *reportField;
    QLabel *noticeLabel;
    QPushButton *copyButton;
    QPushButton *closeButton;

private:
    void OnCopyClicked();
    void OnCloseClicked();
};

/// Shows the report of `error` in a fresh error window, modally, and returns when the user closes it.
/// When the window cannot be shown, the report goes into a plain message box instead; when that fails
/// too, the report is dropped. Never throws.
void ShowErrorReport(const std::exception &error);
