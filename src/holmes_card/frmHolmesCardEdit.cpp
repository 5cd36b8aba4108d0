/*
 * Changes the loaded pair by cropping or turning it, and changes the offset and alignment numbers
 * through their dialogs. A crop or turn replaces the window's pictures only when it succeeds;
 * after a failure a card is composed from the error picture while the pair stays. The dialogs
 * write back only a value that was chosen. Successful changes end in Convert, so the card follows
 * them.
 */
#include "frmHolmesCard.h"

#include "CardCanvas.h"
#include "PairPictures.h"
#include "frmAlignment.h"
#include "frmHolmesCardOffset.h"

#include "app/Module1.h"
#include "app/UiServices.h"
#include "picture/Rotate90CW.h"
#include "picture/ShippedPictures.h"
#include "picture_ui/frmDualPictureCrop.h"

#include <QCheckBox>

namespace {

const QString kSelectBeforeCropping = QStringLiteral("Please select images before cropping.");
const QString kSelectBeforeOffset = QStringLiteral("Please select images before setting the offset.");

} // namespace

// ---- Crop ----

bool frmHolmesCard::_mnuCrop_Action()
{
    mCrop();
    return true;
}

bool frmHolmesCard::_mnuCropWithAlignment_Action()
{
    mCropAlign();
    return true;
}

void frmHolmesCard::mCrop()
{
    CropPair(std::nullopt);
}

void frmHolmesCard::mCropAlign()
{
    CropPair(QPoint(XAlignment, YAlignment));
}

void frmHolmesCard::CropPair(std::optional<QPoint> alignment)
{
    if (pLeft.isNull() || pRight.isNull()) {
        Ui().msgBox(kSelectBeforeCropping);
        return;
    }
    // The shift goes into a separate picture. Until the crop succeeds, pRight, XAlignment and
    // YAlignment are unchanged, so a cancelled crop loses nothing.
    const Picture right = alignment ? CardPair::ShiftedWithinFrame(pRight, *alignment) : pRight;
    const CropOutcome crop = RunDualPictureCrop(this, pLeft, right);
    switch (crop.result) {
    case CropResult::Cancelled:
        return;
    case CropResult::Failed: {
        // The user's pair stays as it was; only the card shows that the crop went wrong.
        const Picture placeholder = Module1::ConvertErrorPicture().copy();
        ComposeFrom(placeholder, placeholder);
        return;
    }
    case CropResult::Cropped:
        break;
    }
    pLeft = crop.first;
    pRight = crop.second;
    leftPictureCanvas->repaint();
    rightPictureCanvas->repaint();
    if (alignment) {
        // From now on the shift lives in the right picture's pixels.
        XAlignment = 0;
        YAlignment = 0;
        // Unchecking a checked box emits toggled, and OnAlignmentBoxToggled then composes at once.
        // The cropped pictures and the zeroed shift must be in place before this line.
        alignmentBox->setChecked(false);
    }
    Convert();
}

// ---- Rotation ----

bool frmHolmesCard::_mnuHolmesRotate90CW_Action()
{
    RotateSide(Side::Left);
    return true;
}

bool frmHolmesCard::_mnuHolmesRotateRight90CW_Action()
{
    RotateSide(Side::Right);
    return true;
}

void frmHolmesCard::RotateSide(Side side)
{
    Picture &picture = PictureOf(side);
    if (!picture.isNull()) {
        const Picture turned = Module1::Rotate90CW(picture);
        // Pictures that share their pixels have the same cache key, so the error picture is
        // recognised without comparing any pixels.
        if (turned.cacheKey() == Module1::ConvertErrorPicture().cacheKey()) {
            // The user's picture stays; only the card shows that the turn went wrong.
            if (!pLeft.isNull() && !pRight.isNull()) {
                const Picture placeholder = turned.copy();
                // Only the side that failed is replaced: after a failed left turn the card shows
                // the placeholder beside the unchanged pRight.
                ComposeFrom(side == Side::Left ? placeholder : pLeft, side == Side::Right ? placeholder : pRight);
            }
            return;
        }
        picture = turned;
    }
    // An empty side also gets here; it is only repainted, and Convert returns at once because the
    // pair is incomplete.
    CanvasOf(side)->repaint();
    Convert();
}

// ---- The offset and alignment dialogs ----

void frmHolmesCard::OnOffsetClicked()
{
    if (pLeft.isNull() || pRight.isNull()) {
        Ui().msgBox(kSelectBeforeOffset);
        return;
    }
    {
        class frmHolmesCardOffset dialog(pLeft, pRight, cardLayout, {xOffset, yOffset}, this);
        Ui().showModal(dialog);
        // Without a choice both percentages keep their values, yet the composition below still
        // runs.
        if (const std::optional<OffsetPercents> chosen = dialog.chosenOffsets()) {
            xOffset = chosen->x;
            yOffset = chosen->y;
        }
    }
    Convert();
}

void frmHolmesCard::OnAlignmentClicked()
{
    if (pLeft.isNull() || pRight.isNull()) {
        Ui().msgBox(kSelectBeforeOffset);
        return;
    }
    {
        class frmAlignment dialog(pLeft, pRight, QPoint(XAlignment, YAlignment), this);
        Ui().showModal(dialog);
        // A shift of (0, 0) is a choice like any other and clears the stored one; only an empty
        // result leaves it alone.
        if (const std::optional<QPoint> chosen = dialog.chosenShift()) {
            XAlignment = chosen->x();
            YAlignment = chosen->y();
        }
    }
    Convert();
}
