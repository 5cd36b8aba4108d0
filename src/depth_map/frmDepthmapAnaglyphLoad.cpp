/*
 * Brings depth maps and pictures into the window from the file dialog, a drop, the canvas menus, a
 * random-dot generator or a caller's ready-made pair, and crops the converted result. File loads
 * go through LoadInput, and TakeDepthmap or TakePicture replaces the stored input only when a
 * picture came back, then repaints its canvas. OriginalFilename, the save name, is set apart from
 * that, by OpenPicture and SetupFromSingleImage only.
 */
#include "frmDepthmapAnaglyph.h"

#include "DepthmapCanvas.h"
#include "DepthmapSources.h"

#include "app/Module1.h"
#include "app/UiServices.h"
#include "app_ui/frmError.h"
#include "picture/AlphaConversions.h"
#include "picture/DialogFileTypes.h"
#include "picture_files/PictureFileIO.h"
#include "picture_ui/PictureOpenQuestion.h"
#include "picture_ui/frmDualPictureCrop.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QRandomGenerator>

namespace {

const QString kErrorOpening = QStringLiteral("Error opening picture.");

QStringList PictureFilters()
{
    return FileTypes1::NameFilters({&FileTypes1::AllImages()});
}

} // namespace

// Returns a null picture when nothing was opened. The user hears of it here, except after
// declining the file, so callers need only test for null and show no message of their own.
Picture frmDepthmapAnaglyph::LoadInput(const QString &file)
{
    const DecodedPicture opened = file.isEmpty() ? DecodedPicture() : OpenWorkingPicture(this, file);
    if (opened.picture.isNull() && opened.failure != OpenFailure::Declined)
        Module1::ShowMessageBox(kErrorOpening, 2);
    return opened.picture;
}

QString frmDepthmapAnaglyph::AskForDepthmapFile()
{
    return Ui().openFile(this, PictureFilters(), QStringLiteral("Select a Depthmap"),
                         DepthmapSamplesFolder(Module1::DataPath()));
}

bool frmDepthmapAnaglyph::TakeDepthmap(const QString &file)
{
    const Picture depth = LoadInput(file);
    if (depth.isNull())
        return false;
    pDepth = depth;
    depthmapCanvas->repaint();
    return true;
}

bool frmDepthmapAnaglyph::TakePicture(const QString &file)
{
    const Picture picture = LoadInput(file);
    if (picture.isNull())
        return false;
    pSource = picture;
    pictureCanvas->repaint();
    return true;
}

void frmDepthmapAnaglyph::OpenDepthmap()
{
    const QString file = AskForDepthmapFile();
    if (!file.isEmpty())
        TakeDepthmap(file);
}

void frmDepthmapAnaglyph::OpenPicture()
{
    const QString file = Ui().openFile(this, PictureFilters());
    // The save name follows the picture only once it has really loaded; a failed open keeps both
    // the old picture and the old name.
    if (!file.isEmpty() && TakePicture(file))
        OriginalFilename = AnaglyphNameFor(file);
}

bool frmDepthmapAnaglyph::_mnuOpenDepthmap_Action()
{
    OpenDepthmap();
    return false;
}

bool frmDepthmapAnaglyph::_mnuOpenPicture_Action()
{
    OpenPicture();
    return false;
}

bool frmDepthmapAnaglyph::OnDepthmapCanvasMouseDown(int, int)
{
    return true;
}

bool frmDepthmapAnaglyph::OnPictureCanvasMouseDown(int, int)
{
    return true;
}

void frmDepthmapAnaglyph::OnDepthmapCanvasMouseUp(int, int)
{
    QMenu menu(this);
    QAction *open = menu.addAction(QStringLiteral("Open Depthmap"));
    QAction *create = menu.addAction(QStringLiteral("Create Depthmap"));
    QAction *edit = pDepth.isNull() ? nullptr : menu.addAction(QStringLiteral("Edit Depthmap"));
    QAction *chosen = Ui().contextMenu(menu, QCursor::pos());
    // This test has to precede the comparisons: without a depth map edit is null too, so a
    // dismissed menu would match it and call mEditDepthmap.
    if (!chosen)
        return;
    if (chosen == open)
        OpenDepthmap();
    else if (chosen == create)
        mCreateDepthmap();
    else if (chosen == edit)
        mEditDepthmap();
}

void frmDepthmapAnaglyph::OnPictureCanvasMouseUp(int, int)
{
    QMenu menu(this);
    QAction *open = menu.addAction(QStringLiteral("Open Picture"));
    QAction *random = menu.addAction(QStringLiteral("Create Random Picture"));
    QAction *chosen = Ui().contextMenu(menu, QCursor::pos());
    // Neither action can be null here, so a dismissed menu matches none of them and needs no test
    // of its own.
    if (chosen == open)
        OpenPicture();
    else if (chosen == random)
        CreateRandomImage();
}

void frmDepthmapAnaglyph::OnDepthmapCanvasDrop(const QString &file)
{
    TakeDepthmap(file);
}

void frmDepthmapAnaglyph::OnPictureCanvasDrop(const QString &file)
{
    // Unlike "Open Picture", a drop keeps the save name the window had.
    TakePicture(file);
}

void frmDepthmapAnaglyph::CreateRandomImage()
{
    // A new seed is drawn for each picture. The save name is left as it was.
    pSource = RandomDotPicture(QRandomGenerator::global()->generate());
    pictureCanvas->repaint();
}

bool frmDepthmapAnaglyph::_mnuDepthCropConverted_Action()
{
    CropConverted();
    return false;
}

void frmDepthmapAnaglyph::CropConverted()
{
    if (pImage.isNull()) {
        Ui().msgBox(QStringLiteral("Please convert the images before cropping."));
        return;
    }
    // A cancelled or failed crop keeps the result as it was; a failure is reported, not swallowed.
    try {
        const CropOutcome crop = RunDualPictureCrop(this, pImage);
        // Only the first picture of the outcome is used, since a single picture was given to the
        // crop.
        if (crop.result == CropResult::Cropped)
            pImage = Module1::ConvertPictureTo32Bit(crop.first);
    } catch (const std::exception &error) {
        ShowErrorReport(error);
    }
    resultCanvas->repaint();
}

// Takes over a depth map and picture handed in by a caller. A null picture changes nothing, not
// even the depth map. A null depth map alone does not stop the transfer: the old one is cleared
// and reported, and the picture and name are still taken.
void frmDepthmapAnaglyph::SetupFromSingleImage(const Picture &depth, const Picture &picture, const QString &name)
{
    if (picture.isNull()) {
        Module1::ShowMessageBox(kErrorOpening, 2);
        return;
    }
    const Picture source = Module1::ConvertPictureTo32Bit(picture);
    if (depth.isNull()) {
        pDepth = Picture();
        // Repainted before the message, so the canvas no longer shows the old depth map while the
        // message is up.
        depthmapCanvas->repaint();
        Module1::ShowMessageBox(QStringLiteral("Error transfering depthmap."), 2);
    } else {
        pDepth = Module1::ConvertPictureTo32Bit(depth);
        depthmapCanvas->repaint();
    }
    pSource = source;
    pictureCanvas->repaint();
    OriginalFilename = name;
}
