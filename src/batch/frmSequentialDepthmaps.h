#pragma once

#include "FolderPairBatchWindow.h"

#include "picture/Picture.h"

#include <QString>

class QComboBox;
class QSlider;
struct DepthBatchSettings;

/// @brief The "Batch - Sequential Depthmaps" window: a folder of pictures and a folder of depth maps
///        converted pair by pair into anaglyphs in a destination folder.
/// @note The run itself is RunDepthBatch; the window is its host.
class frmSequentialDepthmaps : public FolderPairBatchWindow
{
    Q_OBJECT

public:
    frmSequentialDepthmaps();

    // The job's folders (empty: none chosen) and pictures.
    QString imageFolder;
    Picture pSource;
    QString depthFolder;
    bool GotDestFolder = false;
    Picture pDepth;

    // Its own controls: the depth maps' picker beside the source side's ...
    QPushButton *depthFolderButton = nullptr;
    // ... and how the pairs are converted.
    QGroupBox *outputOptionsBox = nullptr;
    QComboBox *glassesMenu = nullptr; ///< colour pairs only
    QLabel *depthLabel = nullptr;     ///< "Depth:"
    QLabel *depthValueLabel = nullptr;
    QSlider *depthSlider = nullptr; ///< depth 1 to 10
    QCheckBox *scaleDepthmapBox = nullptr;

    void OnSourceFolderClicked() override;
    void OnDepthFolderClicked();
    void OnDepthChanged();
    void OnStartClicked() override;

protected:
    void forgetWindow() override;
    Picture &FirstPreview() override { return pSource; }
    Picture &SecondPreview() override { return pDepth; }
    bool &DestinationChosen() override { return GotDestFolder; }

private:
    void CreateControls();
    void CreateSourceBox();
    void CreateOutputOptionsBox();
    void BindHandlers();
    DepthBatchSettings Settings() const;
};

/// The open window, or a new one, shown.
class frmSequentialDepthmaps *frmSequentialDepthmaps();
