#pragma once

#include <QDialog>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

/// @brief The modal "Size" dialog: a size typed in pixels, inches, centimetres or millimetres, shown in
///        all four units at a resolution, and handed back in pixels.
///
/// Everything travels through the Module1 globals: the caller puts the size in gDouble, the resolution
/// in gDouble2 and false in gHitCancel, runs the dialog, and takes gDouble back unless gHitCancel came
/// back true. "Set" (Return) refuses a size above 4000 pixels; "Cancel" (Escape) leaves gDouble alone.
class frmUnitSize : public QDialog
{
    Q_OBJECT

public:
    explicit frmUnitSize(QWidget *parent = nullptr);

    QGroupBox *GroupBox1 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *TextField1 = nullptr; ///< the size in the chosen unit
    QComboBox *PopupMenu1 = nullptr; ///< the unit
    QLabel *Label2 = nullptr;        ///< pixels
    QLabel *Label3 = nullptr;        ///< inches
    QLabel *Label4 = nullptr;        ///< centimetres
    QFrame *Separator1 = nullptr;
    QLabel *Label5 = nullptr;           ///< millimetres
    QPushButton *PushButton1 = nullptr; ///< "Cancel"
    QPushButton *PushButton2 = nullptr; ///< "Set"

    void TextField1_TextChange();
    void PopupMenu1_Change();
    void PushButton1_Action();
    void PushButton2_Action();
    void UpdateLabels();

    /// Escape cancels as "Cancel" does.
    void reject() override;

private:
    void CreateControls();
    void Event_Open();
    /// The typed size in pixels, as "Set" hands it back and the pixel label shows it.
    double TypedPixels() const;
};
