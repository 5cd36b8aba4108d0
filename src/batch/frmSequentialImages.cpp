#include "frmSequentialImages.h"

#include "app/SingleWindow.h"

class frmSequentialImages *frmSequentialImages()
{
    return SingleWindow<class frmSequentialImages>::get([] { return new class frmSequentialImages(); });
}

frmSequentialImages::frmSequentialImages()
{
    setWindowTitle(QStringLiteral("Sequential Images"));
    HideCloseButton();
    AddFileCloseMenu();
    SetContentSize(QSize(788, 344), false);
}

void frmSequentialImages::forgetWindow()
{
    SingleWindow<class frmSequentialImages>::forget(this);
}
