#include "frmSequentialDepthmaps.h"

#include "DepthBatchRun.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSlider>

DepthBatchSettings frmSequentialDepthmaps::Settings() const
{
    DepthBatchSettings settings;
    settings.imageFolder = lsf;
    settings.depthFolder = rsf;
    settings.destination = df;
    settings.glassesCode = PopupMenu2->currentIndex();
    settings.depth = Slider1->value();
    settings.scaleDepthmap = CheckBox2->isChecked();
    settings.naming.sequential = RadioButton3->isChecked();
    settings.naming.jpeg = CheckBox1->isChecked();
    return settings;
}

void frmSequentialDepthmaps::PushButton3_Action()
{
    if (myRunning || PopupMenu2->currentIndex() < 0)
        return;
    const DepthBatchResult result = RunDepthBatch(Settings(), *this, pSource, pDepth, pImage);
    if (!result.started)
        return;
    pSource = result.source;
    pDepth = result.depth;
    pImage = result.image;
    UpdateProgress(0);
    if (myClosed)
        deleteLater();
}
