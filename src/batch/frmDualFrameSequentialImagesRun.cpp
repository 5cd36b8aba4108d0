/*
 * Turns the state of the controls into settings, runs the batch with this window as host and keeps
 * the pictures it leaves.
 */
#include "frmDualFrameSequentialImages.h"

#include "DualBatchRun.h"

#include <QCheckBox>
#include <QComboBox>

DualBatchSettings frmDualFrameSequentialImages::Settings() const
{
    DualBatchSettings settings;
    settings.source = DualSource(sourceMenu->currentIndex());
    settings.leftFolder = leftFolder;
    settings.rightFolder = rightFolder;
    settings.destination = destinationFolder;
    settings.glassesCode = glassesMenu->currentIndex();
    settings.blackWhite = blackWhiteBox->isChecked();
    settings.doubleWidth = doubleWidthBox->isChecked();
    settings.naming = Naming();
    return settings;
}

void frmDualFrameSequentialImages::OnStartClicked()
{
    // Index -1 (nothing selected) or above 2 names no source mode.
    if (myRunning || sourceMenu->currentIndex() < 0 || sourceMenu->currentIndex() > 2)
        return;
    // Declared before the run so that its destructor comes after the last use of the members, on
    // the early return too.
    const DeleteIfClosedAfterRun release(*this);
    const DualBatchResult result = RunDualBatch(Settings(), *this, pLeft, pRight, pImage);
    if (!result.started)
        return;
    pLeft = result.left;
    pRight = result.right;
    pImage = result.image;
    UpdateProgress(0);
}
