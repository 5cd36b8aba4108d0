#pragma once

#include "BatchWindow.h"

#include "picture/Picture.h"

#include <QString>

class QComboBox;
class QLabel;
struct SequentialBatchSettings;

/// @brief The "Sequential Images" window: a folder of consecutive frames converted pair by pair, each
///        frame with the next, into a destination folder.
/// @note The run itself is RunSequentialBatch; the window is its host.
class frmSequentialImages : public BatchWindow
{
    Q_OBJECT

public:
    frmSequentialImages();

    // The job's folders (empty: none chosen) and pictures.
    QString sf; ///< source folder of frames
    Picture pLeft;
    Picture pRight;
    bool didDestOpen = false;
    /// 1-based position of the first frame of the first pair that loads; 0 while no folder was accepted.
    int PictStartIndex = 0;

    // Its own controls.
    QLabel *StaticText3 = nullptr; ///< "Left"
    QLabel *StaticText4 = nullptr; ///< "Right"
    QLabel *StaticText5 = nullptr; ///< "Converted"
    QGroupBox *GroupBox5 = nullptr;
    QGroupBox *GroupBox4 = nullptr;
    QComboBox *PopupMenu2 = nullptr; ///< glasses or layout

    void PushButton1_Action() override;
    void PushButton3_Action() override;
    /// Repaints the previews that hold a picture, sets the bar and lets events in.
    void UpdateProgress(int value) override;

protected:
    void forgetWindow() override;
    Picture &FirstPreview() override { return pLeft; }
    Picture &SecondPreview() override { return pRight; }
    bool &DestinationChosen() override { return didDestOpen; }

private:
    void CreateControls();
    void BindHandlers();
    SequentialBatchSettings Settings() const;
};

/// The open window, or a new one, shown.
class frmSequentialImages *frmSequentialImages();
