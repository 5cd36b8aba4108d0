/*
 * Turns the state of the controls into settings, runs the depth map batch with this window as host
 * and keeps the pictures it leaves.
 */
#include "frmSequentialDepthmaps.h"

#include "DepthBatchRun.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>

DepthBatchSettings frmSequentialDepthmaps::Settings() const
{
    DepthBatchSettings settings;
    settings.imageFolder = imageFolder;
    settings.depthFolder = depthFolder;
    settings.destination = destinationFolder;
    settings.glassesCode = glassesMenu->currentIndex();
    settings.depth = depthSlider->value();
    settings.scaleDepthmap = scaleDepthmapBox->isChecked();
    settings.naming = Naming();
    return settings;
}

void frmSequentialDepthmaps::OnStartClicked()
{
    // The index is -1 while no glasses are selected, which is no usable code.
    if (myRunning || glassesMenu->currentIndex() < 0)
        return;
    // Must outlive every use of the members below: its destructor runs when the method returns, by
    // either way out.
    const DeleteIfClosedAfterRun release(*this);
    const DepthBatchResult result = RunDepthBatch(Settings(), *this, pSource, pDepth, pImage);
    if (!result.started)
        return;
    pSource = result.source;
    pDepth = result.depth;
    pImage = result.image;
    UpdateProgress(0);
}
