#include "frmSingleImage.h"

#include "app/SingleWindow.h"

class frmSingleImage *frmSingleImage()
{
    return SingleWindow<class frmSingleImage>::get([] { return new class frmSingleImage(); });
}

frmSingleImage::frmSingleImage()
{
    setWindowTitle(QStringLiteral("Single Image Anaglyph"));
    AddFileCloseMenu();
    SetContentSize(QSize(832, 700), true);
}

void frmSingleImage::forgetWindow()
{
    SingleWindow<class frmSingleImage>::forget(this);
}
