#include "frmDualImages.h"

#include "PlacedPicture.h"
#include "PreviewCanvas.h"
#include "SplitCombinedPicture.h"

#include "app/Module1.h"
#include "app/UiServices.h"
#include "picture/DialogFileTypes.h"
#include "picture_files/OpenMPOFile.h"
#include "picture_files/PictureFileIO.h"
#include "picture_ui/PictureOpenQuestion.h"

#include <QPointer>

namespace {

const QString kErrorOpening = QStringLiteral("Error opening picture.");

QString DefaultSaveName(const QString &file)
{
    return Module1::GetFileName(file) + QStringLiteral(" Anaglyph");
}

/// The open dialog of the three split commands offers single pictures only.
QStringList CombinedFilters()
{
    return FileTypes1::NameFilters({&FileTypes1::AllImages()});
}

} // namespace

DecodedPicture frmDualImages::LoadSidePicture(const QString &file, const OpenedPass &pass)
{
    return OpenWorkingPicture(this, file, pass);
}

bool frmDualImages::OnLeftCanvasMouseDown(int, int)
{
    return true;
}

void frmDualImages::OnLeftCanvasMouseUp(int, int)
{
    OpenLeftImage();
}

bool frmDualImages::OnRightCanvasMouseDown(int, int)
{
    return true;
}

void frmDualImages::OnRightCanvasMouseUp(int, int)
{
    OpenRightImage();
}

bool frmDualImages::_mnuOpenLeftPicture_Action()
{
    OpenLeftImage();
    return false;
}

bool frmDualImages::_mnuOpenRightPicture_Action()
{
    OpenRightImage();
    return false;
}

void frmDualImages::OpenLeftImage()
{
    OpenSideImage(Side::Left);
}

void frmDualImages::OpenRightImage()
{
    OpenSideImage(Side::Right);
}

frmDualImages::SideParts frmDualImages::PartsOf(Side side)
{
    if (side == Side::Left)
        return {pLeft, fLeft, leftPictureCanvas};
    return {pRight, fRight, rightPictureCanvas};
}

void frmDualImages::OpenSideImage(Side side)
{
    const SideParts parts = PartsOf(side);
    const bool left = side == Side::Left;
    const QString file = Ui().openFile(this, FileTypes1::NameFilters({&FileTypes1::AllImages(), &FileTypes1::MPO()}));
    if (file.isEmpty())
        return;
    if (FileTypes1::IsMPOName(file)) {
        // An empty side says "Error opening picture." below, after a failed load of any kind.
        if (OpenMyMPOFile(file, !parts.picture.isNull()) == OpenFailure::Declined)
            return;
    } else {
        const DecodedPicture opened = LoadSidePicture(file);
        // A picture the user chose not to open, or was told about, leaves the window as it was.
        if (opened.failure == OpenFailure::Declined)
            return;
        parts.picture = opened.picture;
        parts.file = file;
        // The right side names the save whether or not its file decoded; the left only once it did.
        if (!left)
            OriginalFileName = DefaultSaveName(file);
        Event_EnableMenuItems();
    }
    RefreshNow(parts.canvas);
    if (parts.picture.isNull()) {
        Module1::ShowMessageBox(kErrorOpening, 2);
        return;
    }
    // The left picture leads: it names the window and the save, and sets the offset ranges.
    if (left) {
        SetTitleFromFile(file);
        OriginalFileName = DefaultSaveName(file);
        SetSliderScales();
    }
    Convert(true);
}

void frmDualImages::OnLeftCanvasDrop(const QString &file)
{
    DropOnSide(Side::Left, file);
}

void frmDualImages::OnRightCanvasDrop(const QString &file)
{
    DropOnSide(Side::Right, file);
}

void frmDualImages::DropOnSide(Side side, const QString &file)
{
    if (file.isEmpty()) {
        Module1::ShowMessageBox(kErrorOpening, 2);
        return;
    }
    if (FileTypes1::IsMPOName(file)) {
        OpenMyMPOFile(file);
        return;
    }
    const SideParts parts = PartsOf(side);
    const DecodedPicture opened = LoadSidePicture(file);
    if (opened.failure == OpenFailure::Declined)
        return;
    parts.picture = opened.picture;
    parts.file = file;
    Event_EnableMenuItems();
    if (parts.picture.isNull())
        Module1::ShowMessageBox(kErrorOpening, 2);
    RefreshNow(parts.canvas);
    // A drop on the left names the window and sets the offset ranges, even for a file that did not decode.
    if (side == Side::Left) {
        SetTitleFromFile(file);
        SetSliderScales();
    }
    // Waiting events run before the conversion, and one of them may close the window.
    const QPointer<class frmDualImages> self(this);
    Module1::DoEvents(-1);
    if (self)
        Convert(true);
}

OpenFailure frmDualImages::OpenMyMPOFile(const QString &file, bool sayWhenViewsFail)
{
    // The right view takes the left view's frame, so the pair always has one size.
    const MpoPass intoOneFrame{"views into one frame", [](Module1::MpoViews &views) {
                                   const Picture &left = views.left;
                                   if (views.right.size() != left.size())
                                       views.right = PlacedPicture(views.right, left.width(), left.height(), 0, 0);
                               }};
    const Module1::MpoViews views = OpenMPOFileAsked(this, file, intoOneFrame);
    // A file the user chose not to open, or was told about, leaves the window as it was.
    if (views.failure == OpenFailure::Declined)
        return views.failure;
    TellMpoFailure(file, views, sayWhenViewsFail);
    if (views.failure == OpenFailure::None) {
        pLeft = views.left;
        pRight = views.right;
        ShowPictures();
        SetTitleFromFile(file);
        OriginalFileName = DefaultSaveName(file);
    }
    // Whether or not the file split, the sliders are refitted before the pair converts.
    SetSliderScales();
    Convert(false);
    return views.failure;
}

bool frmDualImages::_mnuOpenDualImage_Action()
{
    OpenCombinedPicture(CombinedLayout::SideBySide);
    return true;
}

bool frmDualImages::_mnuOpenTopBottomHalf_Action()
{
    OpenCombinedPicture(CombinedLayout::TopBottomHalf);
    return true;
}

bool frmDualImages::_mnuOpenTopBottomFull_Action()
{
    OpenCombinedPicture(CombinedLayout::TopBottomFull);
    return true;
}

void frmDualImages::OpenCombinedPicture(CombinedLayout layout)
{
    const QString file = Ui().openFile(this, CombinedFilters());
    if (file.isEmpty()) {
        Convert(false);
        return;
    }
    std::optional<CombinedSplit> views;
    const OpenedPass split{
        "split", [&views, layout](const Picture &combined) { views = SplitCombinedPicture(combined, layout); }};
    if (LoadSidePicture(file, split).failure == OpenFailure::Declined)
        return;
    // A picture too small to hold two views is refused like one that does not decode.
    if (!views) {
        Module1::ShowMessageBox(kErrorOpening, 2);
        return;
    }
    pLeft = views->left;
    pRight = views->right;
    SetTitleFromFile(file);
    OriginalFileName = DefaultSaveName(file);
    PicturesChanged();
}

bool frmDualImages::_mnuOpenMPO_Action()
{
    const QString file = Ui().openFile(this, FileTypes1::NameFilters({&FileTypes1::MPO()}));
    if (!file.isEmpty())
        OpenMyMPOFile(file);
    return true;
}
