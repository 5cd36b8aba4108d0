#pragma once

#include "BatchHost.h"

#include "app/WorkWindow.h"
#include "picture/Picture.h"

#include <QString>

class BatchPreviewCanvas;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimer;
struct DepthBatchSettings;

/// @brief The "Batch - Sequential Depthmaps" window: a folder of pictures and a folder of depth maps
///        converted pair by pair into anaglyphs in a destination folder.
/// @note The run itself is RunDepthBatch; the window is its host. A window closed during a run is
///       deleted only after the run has returned.
class frmSequentialDepthmaps : public WorkWindow, private BatchHost
{
    Q_OBJECT

public:
    frmSequentialDepthmaps();

    // The job's folders (empty: none chosen) and pictures.
    QString lsf; ///< image folder
    QString df;  ///< destination
    Picture pSource;
    Picture pImage;
    bool HitCancel = false;
    QString rsf; ///< depth-map folder
    bool GotDestFolder = false;
    Picture pDepth;

    // Controls, in the order they are built.
    QGroupBox *GroupBox1 = nullptr;
    BatchPreviewCanvas *Canvas1 = nullptr;
    BatchPreviewCanvas *Canvas2 = nullptr;
    QPushButton *PushButton1 = nullptr; ///< image folder picker
    QPushButton *PushButton5 = nullptr; ///< depth-map folder picker
    QGroupBox *GroupBox5 = nullptr;
    QLabel *StaticText4 = nullptr;   ///< "Depth:"
    QLabel *StaticText3 = nullptr;   ///< the slider's value
    QCheckBox *CheckBox2 = nullptr;  ///< "Scale Depthmap to Picture"
    QSlider *Slider1 = nullptr;      ///< depth 1 to 10
    QComboBox *PopupMenu2 = nullptr; ///< glasses
    QGroupBox *GroupBox2 = nullptr;
    QGroupBox *GroupBox7 = nullptr;
    QCheckBox *CheckBox1 = nullptr;     ///< "JPEG Compression"
    QPushButton *PushButton2 = nullptr; ///< destination picker
    QGroupBox *GroupBox6 = nullptr;
    QRadioButton *RadioButton3 = nullptr; ///< "Sequential Filename"
    QRadioButton *RadioButton4 = nullptr; ///< "Original Filename"
    QLabel *Label1 = nullptr;
    BatchPreviewCanvas *Canvas3 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *PushButton3 = nullptr; ///< "Start Conversion"
    QPushButton *PushButton4 = nullptr; ///< "Close", or "Cancel" during a run
    QTimer *Timer1 = nullptr;

    /// True while a run is going.
    bool IsRunning() const { return myRunning; }

    void PushButton1_Action();
    void PushButton5_Action();
    void Slider1_ValueChanged();
    void PushButton2_Action();
    void PushButton3_Action();
    void PushButton4_Action();
    /// Repaints the previews that hold a picture and sets the bar.
    void UpdateProgress(int value) override;

protected:
    void forgetWindow() override;
    void Event_Close() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateControls();
    void BindHandlers();
    /// The image or the depth-map picker: the folder, and the first visible item of its first seven
    /// as the side's preview.
    void PickSourceFolder(QString &folder, Picture &preview, const QString &prompt);
    DepthBatchSettings Settings() const;
    void DisableDisplay();
    void EnableDisplay();

    // The run's host.
    void BeginRun() override;
    void EndRun() override;
    void SetProgressMaximum(int maximum) override;
    void ShowPair(const Picture &left, const Picture &right, const Picture &result) override;
    void Yield(int milliseconds) override;
    void Message(const QString &message, int icon) override;
    bool CancelRequested() const override;
    void ClearCancel() override;

    bool myRunning = false;
    /// Set when the window closes; unlike HitCancel, the start of the passes does not clear it.
    bool myClosed = false;
};

/// The open window, or a new one, shown.
class frmSequentialDepthmaps *frmSequentialDepthmaps();
