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

    QPlainTextEdit *EditField1;
    QLabel *StaticText1;
    QPushButton *PushButton1;
    QPushButton *PushButton2;

private:
    void PushButton1_Action();
    void PushButton2_Action();
};
