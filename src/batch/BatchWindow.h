#pragma once

#include "BatchHost.h"

#include "app_ui/WorkWindow.h"
#include "picture/Picture.h"

#include <QList>
#include <QRect>
#include <QString>

class BatchPreviewCanvas;
class QCheckBox;
class QGroupBox;
class QProgressBar;
class QPushButton;
class QTimer;

/// @brief Base of the three batch windows: the controls they all have, the pickers' and buttons'
///        handlers they share, and the host a batch run works through.
/// @note The window is its run's host: it disables itself, shows progress and the current pair, and
///       turns a Cancel press or its own closing into the stop request. While the run's decoding,
///       combining and writing go on on the thread pool, it repaints and its Cancel button answers, as in
///       the run's pauses. A window closed during a run is deleted only after the run has returned. Each
///       window builds the controls in its own layout, then calls BindBatchControls().
class BatchWindow : public WorkWindow, protected BatchHost
{
    Q_OBJECT

public:
    BatchWindow();

    QString destinationFolder; ///< empty: none chosen
    Picture pImage;
    bool HitCancel = false;

    // Controls every batch window has; its layout builds them, with its own.
    QGroupBox *sourceBox = nullptr;
    QGroupBox *destinationBox = nullptr;
    BatchPreviewCanvas *firstSourceCanvas = nullptr;
    BatchPreviewCanvas *secondSourceCanvas = nullptr;
    BatchPreviewCanvas *resultCanvas = nullptr; ///< the converted picture
    QPushButton *sourceFolderButton = nullptr;
    QPushButton *destinationFolderButton = nullptr;
    QCheckBox *jpegCompressionBox = nullptr;
    QProgressBar *progressBar = nullptr;
    QPushButton *startButton = nullptr; ///< "Start Conversion"
    QPushButton *closeButton = nullptr; ///< "Close", or "Cancel" during a run
    QTimer *menuBarTimer = nullptr;     ///< sets the menu bar again once the window is up

    /// True while a run is going.
    bool IsRunning() const { return myRunning; }

    virtual void OnSourceFolderClicked() = 0;
    void OnDestinationFolderClicked();
    virtual void OnStartClicked() = 0;
    void OnCloseClicked();
    /// Repaints the previews that hold a picture and sets the bar.
    void UpdateProgress(int value) override;

protected:
    /// The two source-side pictures the previews show, and the flag that marks the destination chosen;
    /// each window names them after its job.
    virtual Picture &FirstPreview() = 0;
    virtual Picture &SecondPreview() = 0;
    virtual bool &DestinationChosen() = 0;

    /// The previews' pictures and marks, the presses of the first source and result previews, the four
    /// buttons, the menu bar timer and the Return and Escape keys. The second source preview's press is
    /// the window's own.
    void BindBatchControls();
    /// "Start Conversion", the default button, and "Close", at their places in the window's content.
    void CreateRunButtons(const QRect &startPlace, const QRect &closePlace);
    /// A picker of one source side: the folder, and the first visible item of its first seven as the
    /// side's preview.
    void PickSourceFolder(QString &folder, Picture &preview, const QString &prompt);
    /// The bar shows only while a run is going; it is hidden now.
    void ShowBarOnlyWhileRunning();

    void Event_Close() override;
    void closeEvent(QCloseEvent *event) override;

    // The run's host.
    void BeginRun() override;
    void EndRun() override;
    void SetProgressMaximum(int maximum) override;
    void ShowPair(const Picture &left, const Picture &right, const Picture &result) override;
    void Yield(int milliseconds) override;
    void Await(QFuture<void> work) override;
    void Message(const QString &message, int icon) override;
    bool CancelRequested() const override;
    void ClearCancel() override;

    /// @brief Deletes the window when its start handler ends, by a return or a throw, if the user closed
    ///        it meanwhile: a window closed during its run is kept for the run until then.
    class DeleteIfClosedAfterRun
    {
    public:
        explicit DeleteIfClosedAfterRun(BatchWindow &window) : myWindow(window) {}
        ~DeleteIfClosedAfterRun()
        {
            if (myWindow.myClosed)
                myWindow.deleteLater();
        }
        DeleteIfClosedAfterRun(const DeleteIfClosedAfterRun &) = delete;
        DeleteIfClosedAfterRun &operator=(const DeleteIfClosedAfterRun &) = delete;

    private:
        BatchWindow &myWindow;
    };

    /// The controls a run disables; the window's layout names them.
    QList<QWidget *> myRunLocked;
    bool myRunning = false;
    /// Set when the window closes; unlike HitCancel, the start of the run's passes does not clear it.
    bool myClosed = false;

private:
    void DisableDisplay();
    void EnableDisplay();

    bool myBarOnlyWhileRunning = false;
};
