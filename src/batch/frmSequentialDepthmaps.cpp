#include "frmSequentialDepthmaps.h"

#include "app/SingleWindow.h"

class frmSequentialDepthmaps *frmSequentialDepthmaps()
{
    return SingleWindow<class frmSequentialDepthmaps>::get([] { return new class frmSequentialDepthmaps(); });
}

frmSequentialDepthmaps::frmSequentialDepthmaps()
{
    setWindowTitle(QStringLiteral("Batch - Sequential Depthmaps"));
    HideCloseButton();
    AddFileCloseMenu();
    SetContentSize(QSize(808, 438), false);
}

void frmSequentialDepthmaps::forgetWindow()
{
    SingleWindow<class frmSequentialDepthmaps>::forget(this);
}
