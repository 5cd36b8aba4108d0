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

    // The job's folder (empty: none chosen) and pictures.
    QString sourceFolder; ///< the frames
    Picture pLeft;
    Picture pRight;
    bool didDestOpen = false;
    /// 1-based position of the first frame of the first pair that loads; 0 while no folder was accepted.
    int PictStartIndex = 0;

    // Its own controls: the previews' captions ...
    QLabel *leftCaption = nullptr;
    QLabel *rightCaption = nullptr;
    QLabel *convertedCaption = nullptr;
    // ... the box of the destination's JPEG choice and picker, and the conversion's options.
    QGroupBox *outputFilesBox = nullptr;
    QGroupBox *optionsBox = nullptr;
    QComboBox *glassesMenu = nullptr; ///< glasses or layout

    void OnSourceFolderClicked() override;
    void OnStartClicked() override;
    /// Repaints the previews that hold a picture, sets the bar and lets events in.
    void UpdateProgress(int value) override;

protected:
    void forgetWindow() override;
    Picture &FirstPreview() override { return pLeft; }
    Picture &SecondPreview() override { return pRight; }
    bool &DestinationChosen() override { return didDestOpen; }

private:
    void CreateControls();
    void CreateSourceBox();
    void CreateDestinationBox();
    void CreateOptionsBox();
    void BindHandlers();
    SequentialBatchSettings Settings() const;
};

/// The open window, or a new one, shown.
class frmSequentialImages *frmSequentialImages();
