#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

/// @brief The modal "Scroll Offset" dialog in which the user types one offset of the stereo-pair
///        window; the same dialog serves the horizontal and the vertical offset.
///
/// The number travels through Module1::gDouble: the caller puts the current offset there before it
/// builds the dialog (the field is filled from it at once), runs the dialog, and reads the global back.
/// "OK" (Return) puts Val of the typed text there, unchecked; "Cancel" (Escape) leaves it as handed in,
/// which is how the caller tells a cancel (Module1::gHitCancel is not used).
///
/// @code
///   Module1::gDouble = XAlignment;
///   frmScrollOffset dialog(this);
///   Ui().showModal(dialog);
///   Slider1->setValue(TruncateToInteger(Module1::gDouble)); // never a plain cast: see app/NumberText.h
/// @endcode
class frmScrollOffset : public QDialog
{
    Q_OBJECT

public:
    /// Builds the dialog and fills the field with the offset in Module1::gDouble, selected and focused.
    explicit frmScrollOffset(QWidget *parent = nullptr);

    QGroupBox *GroupBox1 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *TextField1 = nullptr;
    QPushButton *PushButton1 = nullptr; ///< "OK", the default button
    QPushButton *PushButton2 = nullptr; ///< "Cancel"

private:
    void CreateControls();
    void Event_Open();
    void PushButton1_Action();
    void PushButton2_Action();
};
