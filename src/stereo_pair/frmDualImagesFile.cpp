#include "frmDualImages.h"

#include "frmCompressionQuality.h"

#include "app/Module1.h"
#include "app/UiServices.h"
#include "picture/DialogFileTypes.h"
#include "picture_ui/Printing.h"
#include "picture_ui/SavePicture.h"

#include <QCheckBox>

bool frmDualImages::_FileSavePicture_Action()
{
    // Only the flag: the title bar's mark stays as the last conversion set it.
    isDirty = !Module1::mSavePicture(pImage, CompressionQuality, OriginalFileName);
    return false;
}

bool frmDualImages::_mnuDILeftandRightImages_Action()
{
    SaveSourceImages();
    return false;
}

void frmDualImages::SaveSourceImages()
{
    const QStringList filters = FileTypes1::NameFilters({&FileTypes1::PNG()});
    const QString left = Ui().saveFile(this, QStringLiteral("Left Image.png"), filters).path;
    // A left view the system refused ends the command: the user has been told why, and a right view
    // saved on its own would leave half a pair.
    if (!left.isEmpty() && !SavePictureFile(pLeft, left, "PNG"))
        return;
    const QString right = Ui().saveFile(this, QStringLiteral("Right Image.png"), filters).path;
    if (!right.isEmpty())
        SavePictureFile(pRight, right, "PNG");
}

bool frmDualImages::_mnuPageSetup_Action()
{
    Module1::ShowPageSetup();
    return false;
}

bool frmDualImages::_mnuPrint_Action()
{
    Module1::PrintImage(pImage, this, 72, scaledToFitBox->isChecked());
    return false;
}

bool frmDualImages::_FileCompressionQuality_Action()
{
    if (const std::optional<int> quality = AskCompressionQuality(this, CompressionQuality))
        CompressionQuality = *quality;
    return false;
}
