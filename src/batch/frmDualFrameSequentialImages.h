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
class QTimer;
struct DualBatchSettings;

/// @brief The "Batch - Dual Images" window: a left and a right folder, a folder of MPO files or a
///        folder of side-by-side pictures, converted pair by pair into a destination folder.
/// @note The run itself is RunDualBatch; the window is its host: it disables itself, shows progress
///       and the current pair, and turns a Cancel press or its own closing into the stop request. A
///       window closed during a run is deleted only after the run has returned.
class frmDualFrameSequentialImages : public WorkWindow, private BatchHost
{
    Q_OBJECT

public:
    frmDualFrameSequentialImages();

    // The job's folders (empty: none chosen) and pictures.
    QString lsf; ///< left, MPO or side-by-side folder, by source mode
    QString df;  ///< destination
    QString rsf; ///< right folder
    Picture pLeft;
    Picture pRight;
    Picture pImage;
    bool HitCancel = false;
    bool GotDestFolder = false;

    // Controls, in the order they are built.
    QGroupBox *GroupBox1 = nullptr;
    BatchPreviewCanvas *Canvas1 = nullptr;
    BatchPreviewCanvas *Canvas2 = nullptr;
    QPushButton *PushButton1 = nullptr; ///< source folder picker
    QPushButton *PushButton5 = nullptr; ///< right folder picker
    QComboBox *PopupMenu2 = nullptr;    ///< source mode
    QGroupBox *GroupBox5 = nullptr;
    QCheckBox *CheckBox3 = nullptr;  ///< "Double Width"
    QCheckBox *CheckBox2 = nullptr;  ///< "Black / White"
    QComboBox *PopupMenu3 = nullptr; ///< glasses or layout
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
    void PushButton2_Action();
    void PopupMenu2_Change();
    void PushButton3_Action();
    void PushButton4_Action();
    void UpdateProgress(int value) override;

protected:
    void forgetWindow() override;
    void Event_Close() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateControls();
    void BindHandlers();
    /// The left or the right picker: the folder, and the first visible item of its first seven as the
    /// side's preview.
    void PickSourceFolder(QString &folder, Picture &preview, const QString &prompt);
    DualBatchSettings Settings() const;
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
class frmDualFrameSequentialImages *frmDualFrameSequentialImages();
