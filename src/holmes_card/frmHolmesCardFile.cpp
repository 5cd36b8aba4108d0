/*
 * Enables the menu items that fit the loaded pictures and the card, and carries out the save, page
 * setup, print and help commands. Event_EnableMenuItems reads the state only when it is called, so
 * it must be called again after a change to the pair, the card or the alignment box.
 */
#include "frmHolmesCard.h"

#include "CardFitting.h"
#include "CardPrinting.h"

#include "app/Module1.h"
#include "app_ui/MenuBarBuilder.h"
#include "picture_ui/Printing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMenuBar>

namespace {

void SetEnabled(const QMenuBar *bar, const char *name, bool enabled)
{
    // A name that the menu bar does not know is skipped.
    if (QAction *item = MenuBarBuilder::Item(bar, QLatin1String(name)))
        item->setEnabled(enabled);
}

} // namespace

void frmHolmesCard::Event_EnableMenuItems()
{
    const QMenuBar *bar = menuBar();
    const bool card = !pImage.isNull();
    SetEnabled(bar, "FileSavePicture", card);
    SetEnabled(bar, "mnuPrint", card);
    const bool pair = !pLeft.isNull() && !pRight.isNull();
    SetEnabled(bar, "mnuCropWithAlignment", pair && alignmentBox->isChecked());
    SetEnabled(bar, "mnuCrop", pair);
    SetEnabled(bar, "mnuHolmesRotate90CW", pair);
    SetEnabled(bar, "mnuHolmesRotateRight90CW", pair);
}

bool frmHolmesCard::_FileSavePicture_Action()
{
    // Only the unsaved state changes, not the title bar's mark.
    isDirty = !SaveDocument();
    return false;
}

bool frmHolmesCard::_mnuPageSetup_Action()
{
    Module1::ShowPageSetup();
    return false;
}

bool frmHolmesCard::_mnuPrint_Action()
{
    // Under "Default Layout" a card prints at 72 pixels per inch: one 720 pixels wide comes out 10
    // inches wide.
    int resolution = 72;
    if (layoutMenu->currentIndex() == 1) {
        // The clamped value is stored back, so the layout editor opens with it the next time.
        cardLayout.Resolution = ClampPrintResolution(cardLayout.Resolution);
        resolution = int(cardLayout.Resolution);
    }
    // The card comes out at its physical size: CardWidth / resolution inches wide.
    PrintAtPhysicalSize(pImage, this, resolution);
    return false;
}

bool frmHolmesCard::_mnuDIHelp_Action()
{
    Module1::OpenThisHelpFile(QStringLiteral("HolmesCard.htm"));
    return false;
}
