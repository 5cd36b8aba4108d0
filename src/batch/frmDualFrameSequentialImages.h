#pragma once

#include "FolderPairBatchWindow.h"

#include "picture/Picture.h"

#include <QString>

class QComboBox;
struct DualBatchSettings;

/// @brief The "Batch - Dual Images" window: a left and a right folder, a folder of MPO files or a
///        folder of side-by-side pictures, converted pair by pair into a destination folder.
/// @note The run itself is RunDualBatch; the window is its host.
class frmDualFrameSequentialImages : public FolderPairBatchWindow
{
    Q_OBJECT

public:
    frmDualFrameSequentialImages();

    // The job's folders (empty: none chosen) and pictures.
    QString leftFolder; ///< left, MPO or side-by-side folder, by source mode
    QString rightFolder;
    Picture pLeft;
    Picture pRight;
    bool GotDestFolder = false;

    // Its own controls: the source mode and the right folder's picker beside the source side's ...
    QComboBox *sourceMenu = nullptr;
    QPushButton *rightFolderButton = nullptr;
    // ... and how the pairs are converted.
    QGroupBox *outputOptionsBox = nullptr;
    QComboBox *glassesMenu = nullptr; ///< glasses or layout
    QCheckBox *doubleWidthBox = nullptr;
    QCheckBox *blackWhiteBox = nullptr;

    void OnSourceFolderClicked() override;
    void OnRightFolderClicked();
    void OnSourceModeChanged();
    void OnStartClicked() override;

protected:
    void forgetWindow() override;
    Picture &FirstPreview() override { return pLeft; }
    Picture &SecondPreview() override { return pRight; }
    bool &DestinationChosen() override { return GotDestFolder; }

private:
    void CreateControls();
    void CreateSourceBox();
    void CreateOutputOptionsBox();
    void BindHandlers();
    DualBatchSettings Settings() const;
};

/// The open window, or a new one, shown.
class frmDualFrameSequentialImages *frmDualFrameSequentialImages();
