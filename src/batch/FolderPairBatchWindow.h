#pragma once

#include "BatchOutputName.h"
#include "BatchWindow.h"

#include <QRect>

class QLabel;
class QRadioButton;

/// @brief Base of the two batch windows that pair the items of two source folders ("Batch - Dual Images"
///        and "Batch - Sequential Depthmaps"): their destination side also chooses how the outputs are
///        named.
class FolderPairBatchWindow : public BatchWindow
{
    Q_OBJECT

public:
    // The destination side's own controls, in a box of their own inside "Destination".
    QGroupBox *outputFilesBox = nullptr;
    QLabel *fileNamingLabel = nullptr; ///< "File Naming:"
    QGroupBox *fileNamingBox = nullptr;
    QRadioButton *sequentialNameButton = nullptr; ///< "Sequential Filename"
    QRadioButton *originalNameButton = nullptr;   ///< "Original Filename"

protected:
    /// @brief Where the destination side's controls go, in the window's coordinates.
    struct DestinationPlaces
    {
        QRect box;
        QRect filesBox;
        QRect jpegCompression;
        QRect destinationFolder;
        QRect namingBox;
        QRect sequentialName;
        QRect originalName;
        QRect namingLabel;
        QRect result;
        QRect progress;
    };

    /// Builds "Destination": the files box with the JPEG choice, the destination picker and the naming
    /// choice (sequential names first), the result preview and the progress bar.
    void CreateDestinationBox(const DestinationPlaces &places);

    BatchNaming Naming() const;
};
