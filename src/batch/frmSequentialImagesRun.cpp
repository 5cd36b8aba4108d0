/*
 * Gathers the batch options from the window's controls and runs the batch on them, replacing the
 * left, right and result pictures only when the run reports that it started.
 */
#include "frmSequentialImages.h"

#include "SequentialBatchRun.h"

#include <QCheckBox>
#include <QComboBox>

#include <algorithm>

SequentialBatchSettings frmSequentialImages::Settings() const
{
    SequentialBatchSettings settings;
    settings.source = sourceFolder;
    settings.destination = destinationFolder;
    settings.glassesCode = glassesMenu->currentIndex();
    settings.jpeg = jpegCompressionBox->isChecked();
    settings.startIndex = std::max(PictStartIndex, 1);
    return settings;
}

void frmSequentialImages::OnStartClicked()
{
    // An empty selection has index -1 and ends here, so only codes 0 to 8 reach the run.
    if (myRunning || glassesMenu->currentIndex() < 0 || glassesMenu->currentIndex() > 8)
        return;
    // Declared before the run, so its destructor comes last: after the pictures are stored, or on
    // the early return.
    const DeleteIfClosedAfterRun release(*this);
    const SequentialBatchResult result = RunSequentialBatch(Settings(), *this, pLeft, pRight, pImage);
    if (!result.started)
        return;
    pLeft = result.left;
    pRight = result.right;
    pImage = result.image;
}
