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
class QTimer;
struct SequentialBatchSettings;

/// @brief The "Sequential Images" window: a folder of consecutive frames converted pair by pair, each
///        frame with the next, into a destination folder.
/// @note The run itself is RunSequentialBatch; the window is its host. A window closed during a run is
///       deleted only after the run has returned.
class frmSequentialImages : public WorkWindow, private BatchHost
{
    Q_OBJECT

public:
    frmSequentialImages();

    // The job's folders (empty: none chosen) and pictures.
    QString sf; ///< source folder of frames
    QString df; ///< destination
    Picture pLeft;
    Picture pRight;
    Picture pImage;
    bool HitCancel = false;
    bool didDestOpen = false;
    /// 1-based position of the first frame of the first pair that loads; 0 while no folder was accepted.
    int PictStartIndex = 0;

    // Controls, in the order they are built.
    QGroupBox *GroupBox1 = nullptr;
    QLabel *StaticText3 = nullptr; ///< "Left"
    QLabel *StaticText4 = nullptr; ///< "Right"
    BatchPreviewCanvas *Canvas1 = nullptr;
    BatchPreviewCanvas *Canvas2 = nullptr;
    QPushButton *PushButton1 = nullptr; ///< source picker
    QGroupBox *GroupBox2 = nullptr;
    QLabel *StaticText5 = nullptr; ///< "Converted"
    BatchPreviewCanvas *Canvas3 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QGroupBox *GroupBox5 = nullptr;
    QCheckBox *CheckBox1 = nullptr;     ///< "JPEG Compression"
    QPushButton *PushButton2 = nullptr; ///< destination picker
    QGroupBox *GroupBox4 = nullptr;
    QComboBox *PopupMenu2 = nullptr;    ///< glasses or layout
    QPushButton *PushButton3 = nullptr; ///< "Start Conversion"
    QPushButton *PushButton4 = nullptr; ///< "Close", or "Cancel" during a run
    QTimer *Timer1 = nullptr;

    /// True while a run is going.
    bool IsRunning() const { return myRunning; }

    void PushButton1_Action();
    void PushButton2_Action();
    void PushButton3_Action();
    void PushButton4_Action();
    /// Repaints the previews that hold a picture, sets the bar and lets events in.
    void UpdateProgress(int value) override;

protected:
    void forgetWindow() override;
    void Event_Close() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateControls();
    void BindHandlers();
    SequentialBatchSettings Settings() const;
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
    /// Set when the window closes; unlike HitCancel, the start of the items does not clear it.
    bool myClosed = false;
};

/// The open window, or a new one, shown.
class frmSequentialImages *frmSequentialImages();
