#include "frmDualImages.h"

#include "app/Module1.h"
#include "app/SingleWindow.h"

#include <QFileInfo>

class frmDualImages *frmDualImages()
{
    return SingleWindow<class frmDualImages>::get([] { return new class frmDualImages(); });
}

class frmDualImages *frmDualImagesIfOpen()
{
    return SingleWindow<class frmDualImages>::current();
}

frmDualImages::frmDualImages()
{
    setWindowTitle(QStringLiteral("Dual Images"));
    AddFileCloseMenu();
    SetContentSize(QSize(840, 582), true);
    OpenHandedDocument();
}

void frmDualImages::OpenHandedDocument()
{
    if (Module1::gFolderItem.isEmpty())
        return;
    setWindowTitle(QStringLiteral("Dual Images - ") + QFileInfo(Module1::gFolderItem).fileName());
    Module1::gFolderItem.clear();
}

void frmDualImages::forgetWindow()
{
    SingleWindow<class frmDualImages>::forget(this);
}
