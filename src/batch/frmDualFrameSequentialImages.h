#pragma once

#include "BatchWindow.h"

#include "picture/Picture.h"

#include <QString>

class QComboBox;
class QLabel;
class QRadioButton;
struct DualBatchSettings;

/// @brief The "Batch - Dual Images" window: a left and a right folder, a folder of MPO files or a
///        folder of side-by-side pictures, converted pair by pair into a destination folder.
/// @note The run itself is RunDualBatch; the window is its host.
class frmDualFrameSequentialImages : public BatchWindow
{
    Q_OBJECT

public:
    frmDualFrameSequentialImages();

    // The job's folders (empty: none chosen) and pictures.
    QString lsf; ///< left, MPO or side-by-side folder, by source mode
    QString rsf; ///< right folder
    Picture pLeft;
    Picture pRight;
    bool GotDestFolder = false;

    // Its own controls.
    QPushButton *PushButton5 = nullptr; ///< right folder picker
    QComboBox *PopupMenu2 = nullptr;    ///< source mode
    QGroupBox *GroupBox5 = nullptr;
    QCheckBox *CheckBox3 = nullptr;  ///< "Double Width"
    QCheckBox *CheckBox2 = nullptr;  ///< "Black / White"
    QComboBox *PopupMenu3 = nullptr; ///< glasses or layout
    QGroupBox *GroupBox7 = nullptr;
    QGroupBox *GroupBox6 = nullptr;
    QRadioButton *RadioButton3 = nullptr; ///< "Sequential Filename"
    QRadioButton *RadioButton4 = nullptr; ///< "Original Filename"
    QLabel *Label1 = nullptr;

    void PushButton1_Action() override;
    void PushButton5_Action();
    void PopupMenu2_Change();
    void PushButton3_Action() override;

protected:
    void forgetWindow() override;
    Picture &FirstPreview() override { return pLeft; }
    Picture &SecondPreview() override { return pRight; }
    bool &DestinationChosen() override { return GotDestFolder; }

private:
    void CreateControls();
    void BindHandlers();
    DualBatchSettings Settings() const;
};

/// The open window, or a new one, shown.
class frmDualFrameSequentialImages *frmDualFrameSequentialImages();
