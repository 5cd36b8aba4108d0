#include "frmSequentialImages.h"

#include "SequentialBatchRun.h"

#include <QCheckBox>
#include <QComboBox>

#include <algorithm>

SequentialBatchSettings frmSequentialImages::Settings() const
{
    SequentialBatchSettings settings;
    settings.source = sf;
    settings.destination = df;
    settings.glassesCode = PopupMenu2->currentIndex();
    settings.jpeg = CheckBox1->isChecked();
    settings.startIndex = std::max(PictStartIndex, 1);
    return settings;
}

void frmSequentialImages::PushButton3_Action()
{
    if (myRunning || PopupMenu2->currentIndex() < 0 || PopupMenu2->currentIndex() > 8)
        return;
    const SequentialBatchResult result = RunSequentialBatch(Settings(), *this, pLeft, pRight, pImage);
    if (!result.started)
        return;
    pLeft = result.left;
    pRight = result.right;
    pImage = result.image;
    if (myClosed)
        deleteLater();
}
