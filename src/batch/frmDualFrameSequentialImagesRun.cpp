#include "frmDualFrameSequentialImages.h"

#include "DualBatchRun.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

DualBatchSettings frmDualFrameSequentialImages::Settings() const
{
    DualBatchSettings settings;
    settings.source = DualSource(PopupMenu2->currentIndex());
    settings.leftFolder = lsf;
    settings.rightFolder = rsf;
    settings.destination = df;
    settings.glassesCode = PopupMenu3->currentIndex();
    settings.blackWhite = CheckBox2->isChecked();
    settings.doubleWidth = CheckBox3->isChecked();
    settings.naming.sequential = RadioButton3->isChecked();
    settings.naming.jpeg = CheckBox1->isChecked();
    return settings;
}

void frmDualFrameSequentialImages::PushButton3_Action()
{
    if (myRunning || PopupMenu2->currentIndex() < 0 || PopupMenu2->currentIndex() > 2)
        return;
    const DualBatchResult result = RunDualBatch(Settings(), *this, pLeft, pRight, pImage);
    if (!result.started)
        return;
    pLeft = result.left;
    pRight = result.right;
    pImage = result.image;
    UpdateProgress(0);
    if (myClosed)
        deleteLater();
}
