#pragma once

#include "BatchWindow.h"

#include "picture/Picture.h"

#include <QString>

class QComboBox;
class QLabel;
class QRadioButton;
class QSlider;
struct DepthBatchSettings;

/// @brief The "Batch - Sequential Depthmaps" window: a folder of pictures and a folder of depth maps
///        converted pair by pair into anaglyphs in a destination folder.
/// @note The run itself is RunDepthBatch; the window is its host.
class frmSequentialDepthmaps : public BatchWindow
{
    Q_OBJECT

public:
    frmSequentialDepthmaps();

    // The job's folders (empty: none chosen) and pictures.
    QString lsf; ///< image folder
    Picture pSource;
    QString rsf; ///< depth-map folder
    bool GotDestFolder = false;
    Picture pDepth;

    // Its own controls.
    QPushButton *PushButton5 = nullptr; ///< depth-map folder picker
    QGroupBox *GroupBox5 = nullptr;
    QLabel *StaticText4 = nullptr;   ///< "Depth:"
    QLabel *StaticText3 = nullptr;   ///< the slider's value
    QCheckBox *CheckBox2 = nullptr;  ///< "Scale Depthmap to Picture"
    QSlider *Slider1 = nullptr;      ///< depth 1 to 10
    QComboBox *PopupMenu2 = nullptr; ///< glasses
    QGroupBox *GroupBox7 = nullptr;
    QGroupBox *GroupBox6 = nullptr;
    QRadioButton *RadioButton3 = nullptr; ///< "Sequential Filename"
    QRadioButton *RadioButton4 = nullptr; ///< "Original Filename"
    QLabel *Label1 = nullptr;

    void PushButton1_Action() override;
    void PushButton5_Action();
    void Slider1_ValueChanged();
    void PushButton3_Action() override;

protected:
    void forgetWindow() override;
    Picture &FirstPreview() override { return pSource; }
    Picture &SecondPreview() override { return pDepth; }
    bool &DestinationChosen() override { return GotDestFolder; }

private:
    void CreateControls();
    void BindHandlers();
    DepthBatchSettings Settings() const;
};

/// The open window, or a new one, shown.
class frmSequentialDepthmaps *frmSequentialDepthmaps();
