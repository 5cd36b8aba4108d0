#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

/// @brief The modal "Size Image" dialog: a new width and height for the picture in Module1::gPicture,
///        optionally kept in proportion, with a memory estimate of the typed size in its frame's caption.
/// @note "&Resize" with valid sizes replaces Module1::gPicture by the picture scaled to them; every other
///       way out ("&Cancel", Escape, the window's close button) leaves nil there.
class frmImageSize : public QDialog
{
    Q_OBJECT

public:
    /// Builds the dialog on the picture in Module1::gPicture, which must not be nil.
    explicit frmImageSize(QWidget *parent = nullptr);

    QGroupBox *GroupBox1 = nullptr; ///< its caption is the memory estimate
    QLabel *StaticText1 = nullptr;
    QLineEdit *EditField1 = nullptr; ///< the width
    QLabel *StaticText2 = nullptr;
    QLineEdit *EditField2 = nullptr;    ///< the height
    QCheckBox *CheckBox1 = nullptr;     ///< "Constrain Proportions"
    QPushButton *PushButton1 = nullptr; ///< "&Cancel"
    QPushButton *PushButton2 = nullptr; ///< "&Resize", the default button
    QTimer *Timer1 = nullptr;           ///< ticks "Constrain Proportions" once the dialog is up

    void EditField1_TextChange();
    void EditField2_TextChange();
    /// True refuses the key.
    bool EditField1_KeyDown(const QKeyEvent &key);
    bool EditField2_KeyDown(const QKeyEvent &key);
    void CheckBox1_Action();
    void PushButton1_Action();
    void PushButton2_Action();
    void Timer1_Action();
    void DisplayMemory();

    /// Every way out but "&Resize" leaves nil in Module1::gPicture.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateControls();
    void Event_Open();
    /// One field's text changed: with the proportions kept, the other field follows.
    void FieldChanged(QLineEdit *own, QLineEdit *other, bool ownIsWidth);
    bool FieldKeyDown(const QLineEdit *field, const QKeyEvent &key);

    double myRatio = 0;
    int myWidth = 0;
    int myHeight = 0;
    /// Set while one field's handler writes the other, so that the other does not derive back.
    bool isMine = false;
};
