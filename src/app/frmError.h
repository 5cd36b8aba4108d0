#pragma once

#include <QDialog>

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
