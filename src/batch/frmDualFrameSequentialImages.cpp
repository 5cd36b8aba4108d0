#include "frmDualFrameSequentialImages.h"

#include "app/SingleWindow.h"

class frmDualFrameSequentialImages *frmDualFrameSequentialImages()
{
    return SingleWindow<class frmDualFrameSequentialImages>::get(
        [] { return new class frmDualFrameSequentialImages(); });
}

frmDualFrameSequentialImages::frmDualFrameSequentialImages()
{
    setWindowTitle(QStringLiteral("Batch - Dual Images"));
    HideCloseButton();
    AddFileCloseMenu();
    SetContentSize(QSize(808, 420), false);
}

void frmDualFrameSequentialImages::forgetWindow()
{
    SingleWindow<class frmDualFrameSequentialImages>::forget(this);
}
