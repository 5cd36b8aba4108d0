#include "DepthConversion.h"
#include "PictureCanvas.h"
#include "SingleImageGeometry.h"
#include "frmSingleImage.h"

#include "app/Module1.h"
#include "app/UiServices.h"
#include "app/WindowLinks.h"
#include "app_ui/WindowWork.h"
#include "picture/GlassesCodes.h"
#include "picture_files/PictureFileIO.h"
#include "picture_ui/PictureOpenQuestion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

// ---- Options ----

QRgb frmSingleImage::CalcDepthColor() const
{
    return DepthConversion::CalcDepthColor(depthSlider->value(), depthSlider->maximum());
}

void frmSingleImage::OnGlassesChanged()
{
    greySwatch->hide();
    if (glassesMenu->currentIndex() == kGrayFillCode) {
        greySwatch->setStyleSheet(
            QStringLiteral("background-color: %1; border: 1px solid #000000;").arg(QColor(CalcDepthColor()).name()));
        greySwatch->show();
    }
}

// ---- Convert ----

void frmSingleImage::OnConvertClicked()
{
    if (pImage.isNull()) {
        Module1::ShowMessageBox(QStringLiteral("Please load an image first."), 0);
        return;
    }
    if (!HasValidSelection()) {
        Module1::ShowMessageBox(QStringLiteral("Please make a selection first."), 0);
        return;
    }
    RenderDrawing();
}

void frmSingleImage::ShowProgress(int value, int maximum)
{
    progressBar->setMaximum(std::max(maximum, 1));
    progressBar->setValue(std::min(value, progressBar->maximum()));
    progressBar->repaint();
}

void frmSingleImage::RenderDrawing()
{
    // Everything is worked out in locals, away from the window's thread, and committed at the end; no
    // click or key reaches the window meanwhile: a zoom change or a second press can never meet a
    // half-made document, and an error leaves it as it was.
    constexpr int kSteps = 3;
    const int row = zoomMenu->currentIndex();
    const Picture full = row > 0 ? pImageFull : pImage;
    RequirePicture(full, "the picture to convert");
    Selections selections = mySelections;
    SelectionModel::ScaleToFullSize(selections, row);
    DepthConversion::Settings settings;
    settings.depth = depthSlider->value();
    settings.code = glassesMenu->currentIndex();
    settings.feather = featherBox->isChecked() ? featherSlider->value() : 0;
    settings.grey = CalcDepthColor();
    ShowProgress(1, kSteps);

    // Without an undo copy the conversion still runs; only the earlier copy no longer matches.
    DepthConversion::Converted converted;
    Picture zoomed;
    try {
        converted = WindowWork::Run([full, selections, settings, row, &zoomed] {
            DepthConversion::Converted made = DepthConversion::ConvertKeepingUndo(full, selections, settings);
            zoomed = ZoomedPass(made.picture, row);
            return made;
        });
    } catch (...) {
        ShowProgress(0, kSteps);
        throw;
    }
    ShowProgress(2, kSteps);

    UndoSavedFile = std::move(converted.undo);
    myUndoCrop = myOriginalCrop;
    ShowDocument(converted.picture, zoomed);
    didLineDown = false;
    mySelections.clear();
    pictureCanvas->repaint();
    setModified(true);
    ShowProgress(kSteps, kSteps);
    ShowProgress(0, kSteps);
    convertButton->setText(QStringLiteral("Convert"));
    Event_EnableMenuItems();
}

// ---- Undo ----

bool frmSingleImage::_EditUndoConvert_Action()
{
    if (UndoSavedFile.isNull())
        return true;
    // Our own copy of a picture the user opened: no question about its size again.
    Picture zoomed;
    const Picture decoded = DecodeWorkingPicture(UndoSavedFile.path(), ZoomAfterOpen(zoomed)).picture;
    // An undo copy that cannot be read is dropped; the picture stays as it is.
    if (!decoded.isNull()) {
        ShowDocument(decoded, zoomed);
        myOriginalCrop = myUndoCrop;
    }
    UndoSavedFile.reset();
    pictureCanvas->repaint();
    Event_EnableMenuItems();
    return true;
}

// ---- Hand-over ----

bool frmSingleImage::_mnuSendPictureToHiddenDepthmap_Action()
{
    if (pImage.isNull() || fOriginalPicture.isEmpty())
        return true;
    // Cropped as the document was, so that the picture and its depth map stay aligned.
    Picture cropped;
    OpenedPass crop;
    if (myOriginalCrop)
        crop = {"crop", [area = *myOriginalCrop, &cropped](const Picture &original) {
                    cropped = SingleImageGeometry::CropPicture(original, area);
                }};
    // The original is read first: closing deletes a temporary one, and a failure must change nothing.
    const DecodedPicture opened = OpenWorkingPicture(this, fOriginalPicture, crop);
    if (opened.failure == OpenFailure::Declined)
        return true;
    if (opened.picture.isNull()) {
        Module1::ShowMessageBox(QStringLiteral("Error opening picture."), 2);
        return true;
    }
    const Picture original = myOriginalCrop ? cropped : opened.picture;
    setModified(false);
    WindowLinks::HandToDepthmapWindow(pImage, original, OriginalFileName);
    close();
    return true;
}
