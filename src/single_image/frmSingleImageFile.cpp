#include "PictureCanvas.h"
#include "SingleImageGeometry.h"
#include "frmImageSize.h"
#include "frmSingleImage.h"

#include "app/Module1.h"
#include "app/UiServices.h"
#include "app_ui/WindowWork.h"
#include "picture/DialogFileTypes.h"
#include "picture_files/PictureFileIO.h"
#include "picture_ui/PictureOpenQuestion.h"
#include "picture_ui/PicturePass.h"
#include "picture_ui/Printing.h"
#include "picture_ui/frmViewFullScreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

const QString kErrorOpening = QStringLiteral("Error opening picture.");

/// Sets a flag for as long as it lives, also when what runs meanwhile throws.
class FlagWhile
{
public:
    explicit FlagWhile(bool &flag) : myFlag(flag) { myFlag = true; }
    ~FlagWhile() { myFlag = false; }
    FlagWhile(const FlagWhile &) = delete;
    FlagWhile &operator=(const FlagWhile &) = delete;

private:
    bool &myFlag;
};

} // namespace

// ---- Opening ----

bool frmSingleImage::_mnuOpenPicture_Action()
{
    mOpenPicturef(QString());
    return false;
}

void frmSingleImage::mOpenPicturef(const QString &file)
{
    const FlagWhile opening(isOpening);
    QString path = file;
    if (path.isEmpty()) {
        path = Ui().openFile(this, FileTypes1::NameFilters({&FileTypes1::AllImages()}));
        if (path.isEmpty())
            return;
    }
    const DecodedPicture opened = OpenWorkingPicture(this, path);
    if (opened.failure == OpenFailure::Declined)
        return;
    const Picture &decoded = opened.picture;
    if (decoded.isNull()) {
        Module1::ShowMessageBox(kErrorOpening, 2);
        return;
    }
    mOpenPicture(decoded, path);
    SetTitleFromFile(path);
    OriginalFileName = Module1::GetFileName(path) + QStringLiteral(" Anaglyph");
}

void frmSingleImage::mOpenPicture(const Picture &picture, const QString &file)
{
    RequirePicture(picture, "the picture to open");
    if (file.isEmpty()) {
        // A picture from memory is kept in a temporary file of ours, so that it can be read again. When
        // that file cannot be written the picture is not taken: nothing may name an empty file.
        TemporaryPictureFile kept;
        try {
            kept = WindowWork::Run([picture] { return TemporaryPictureFile::Write(picture); });
        } catch (const std::exception &) {
            Module1::ShowMessageBox(kErrorOpening, 2);
            return;
        }
        fOriginalPicture = kept.path();
        myOriginalTemporary = std::move(kept);
    } else {
        fOriginalPicture = file;
        myOriginalTemporary.reset();
    }
    OriginalFileName = QStringLiteral("New Anaglyph Image");
    pImage = picture;
    pImageFull = picture;
    myOriginalCrop.reset();
    mySelections.clear();
    {
        // The steps below give the state a zoom change would: it is not made twice.
        const QSignalBlocker quiet(zoomMenu);
        zoomMenu->setCurrentIndex(0);
    }
    selectionToolsBox->setEnabled(true);
    SizeWindow2Picture();
    ResetScrollBars();
    pictureCanvas->repaint();
    fullScreenButton->setEnabled(true);
    Event_EnableMenuItems();
}

bool frmSingleImage::_mnuRevert_Action()
{
    if (fOriginalPicture.isEmpty())
        return true;
    Picture zoomed;
    const DecodedPicture opened = OpenWorkingPicture(this, fOriginalPicture, ZoomAfterOpen(zoomed));
    if (opened.failure == OpenFailure::Declined)
        return true;
    const Picture &decoded = opened.picture;
    if (decoded.isNull()) {
        // The document stays as it is: a blank picture in its place would be what "Save" writes next.
        Ui().msgBox(QStringLiteral("Error reverting image."));
        return true;
    }
    pImageFull = decoded;
    myOriginalCrop.reset();
    Rezoom(zoomed);
    return true;
}

// ---- Saving, printing, resizing, viewing ----

bool frmSingleImage::_FileSavePicture_Action()
{
    // Only the flag: the title bar's mark stays as the last conversion set it. A save that throws has
    // not saved either.
    bool saved = false;
    try {
        saved = SaveDocument();
    } catch (...) {
        isDirty = true;
        throw;
    }
    isDirty = !saved;
    return false;
}

bool frmSingleImage::_mnuPageSetup_Action()
{
    Module1::ShowPageSetup();
    return false;
}

bool frmSingleImage::_mnuPrint_Action()
{
    Module1::PrintImage(pImage, this, 72, printScaledBox->isChecked());
    return false;
}

bool frmSingleImage::_mnuResizeImage_Action()
{
    RequirePicture(pImage, "the shown picture");
    frmImageSize dialog(pImage.size(), this);
    Ui().showModal(dialog);
    const std::optional<QSize> size = dialog.ChosenSize();
    if (!size)
        return false;
    const Picture resized = WindowWork::Run([shown = pImage, chosen = *size] {
        return PicturePass::Run("resize",
                                [&shown, chosen] { return SingleImageGeometry::ResizePicture(shown, chosen); });
    });
    if (!resized.isNull())
        mOpenPicture(resized, QString());
    return false;
}

void frmSingleImage::OnFullScreenClicked()
{
    if (pImage.isNull())
        return;
    Module1::pFullScreen = pImage;
    frmViewFullScreen();
}
