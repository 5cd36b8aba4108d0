#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

/// @brief The modal "Rotate Degrees" dialog that asks for the angle by which one picture of the
///        stereo-pair window is turned.
///
/// It closes only through "Rotate" (Return) with a non-blank entry, and then holds Val of the entry,
/// as typed, in Module1::gDouble. A blank entry gives "Please enter a degree." and the dialog stays
/// open. There is no cancel: Escape and the window's close request do nothing, so the caller can rely
/// on the global holding the angle just typed. The field starts at "0", selected, so Return alone
/// turns by nothing.
///
/// @code
///   frmRotateDegree dialog(this);
///   Ui().showModal(dialog);
///   pLeft = RotatePictureByDegrees(pLeft, Module1::gDouble);
/// @endcode
class frmRotateDegree : public QDialog
{
    Q_OBJECT

public:
    explicit frmRotateDegree(QWidget *parent = nullptr);

    QGroupBox *GroupBox1 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *TextField1 = nullptr;
    QPushButton *PushButton1 = nullptr; ///< "Rotate", the default button

    /// Does nothing: the dialog has no way out but "Rotate".
    void reject() override;

private:
    void CreateControls();
    void TextField1_Open();
    void PushButton1_Action();
};
