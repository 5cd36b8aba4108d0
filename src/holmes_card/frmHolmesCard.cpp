/*
 * Runs the card window from construction to saving, composes its cards and paints the result. The
 * option handlers end in Convert, which goes on to ComposeFrom once both pictures exist.
 * ComposeFrom gathers the window's settings into a CardSources, runs ComposeCard through
 * WindowWork and stores the result in pImage. The preview, the full-screen view and SaveDocument
 * all read that one picture. The constructor has to create the controls before it calls
 * Event_EnableMenuItems, which reads the alignment box.
 */
#include "frmHolmesCard.h"

#include "CardCanvas.h"
#include "CardComposer.h"
#include "CardFitting.h"
#include "app_ui/ReportingErrors.h"
#include "frmHolmesLayout.h"
#include "mbHolmesCard.h"

#include "app/Module1.h"
#include "app/UiServices.h"
#include "app_ui/SingleWindow.h"
#include "app_ui/WindowWork.h"
#include "app_ui/frmError.h"
#include "picture_ui/SavePicture.h"
#include "picture_ui/frmViewFullScreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>

namespace {

const QString kNewCardName = QStringLiteral("New Holmes Card");

/// The one-pixel black frame every preview ends with.
void DrawFrame(QPainter &g, const QSize &size)
{
    // A one-pixel outline covers one pixel more than the width and height it is given. A 400 by
    // 300 canvas therefore needs 399 by 299, or the right and bottom lines would fall outside it.
    g.setPen(QColor(0, 0, 0));
    g.setBrush(Qt::NoBrush);
    g.drawRect(0, 0, size.width() - 1, size.height() - 1);
}

} // namespace

class frmHolmesCard *frmHolmesCard()
{
    // The function hides the class of the same name, so the type has to be written with the class
    // keyword.
    return SingleWindow<class frmHolmesCard>::get([] { return new class frmHolmesCard(); });
}

class frmHolmesCard *frmHolmesCardIfOpen()
{
    return SingleWindow<class frmHolmesCard>::current();
}

frmHolmesCard::frmHolmesCard() : DocumentWindow(QStringLiteral("Holmes Card"))
{
    mbHolmesCard(menuBar(), this);
    SetContentSize(QSize(784, 596), true);
    CreateControls();
    // A window may have no screen; it then stays where the platform puts it.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    setWindowTitle(QStringLiteral("Holmes Card[*]"));
    // The window's open event.
    SetCustomDefaults();
    DefaultName = kNewCardName;
    // With no picture and no card yet, this disables the save, print, crop and turn items.
    Event_EnableMenuItems();
}

void frmHolmesCard::forgetWindow()
{
    SingleWindow<class frmHolmesCard>::forget(this);
}

// ---- Lifecycle and the unsaved card ----

bool frmHolmesCard::SaveDocument()
{
    return Module1::mSavePicture(pImage, 100, DefaultName);
}

QString frmHolmesCard::CleanDefaultName(const QString &name)
{
    // The first dot counts, not the last: "pair.left.jpg" gives "pair".
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

void frmHolmesCard::SetDefaultNameFromFile(const QString &file)
{
    // A file named only ".mpo" leaves no stem: the card keeps a name the save dialog can propose.
    const QString name = CleanDefaultName(QFileInfo(file).fileName());
    DefaultName = name.isEmpty() ? kNewCardName : name;
}

void frmHolmesCard::SetTitleFromFile(const QString &file)
{
    // Qt reads "[*]" as the place of the unsaved mark; one in the file's name is doubled to stay text.
    QString name = QFileInfo(file).fileName();
    // "a[*]b.jpg" becomes "a[*][*]b.jpg". This must happen before the window's own "[*]" is added,
    // or that one would be doubled too and no place for the mark would be left.
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(QStringLiteral("Holmes Card - ") + name + QStringLiteral("[*]"));
}

// ---- Composing ----

void frmHolmesCard::SetCustomDefaults()
{
    cardLayout = cHolmesCard();
}

void frmHolmesCard::Convert()
{
    if (pLeft.isNull() || pRight.isNull())
        return;
    ComposeFrom(pLeft, pRight);
}

void frmHolmesCard::ComposeFrom(const Picture &left, const Picture &right)
{
    // Index 1 is "Custom Layout". Under the other entry each composition resets cardLayout first,
    // so settings from the layout editor do not survive it.
    if (layoutMenu->currentIndex() != 1)
        SetCustomDefaults();
    CardSources sources;
    sources.left = left;
    sources.right = right;
    sources.cover = offsetBox->isChecked();
    // The offsets and the shift are handed over even when their option is off; the cover and align
    // flags travel beside them.
    sources.xOffset = xOffset;
    sources.yOffset = yOffset;
    sources.align = alignmentBox->isChecked();
    sources.alignment = QPoint(XAlignment, YAlignment);
    try {
        // The work reads a copy of the layout, never the window's own.
        pImage = WindowWork::Run([card = cardLayout, sources] { return ComposeCard(card, sources); });
    } catch (const std::exception &error) {
        // The exception arrives before the assignment to pImage, so the previous card is still
        // there, and the early return skips the repaint and the unsaved mark.
        ShowErrorReport(error);
        return;
    }
    cardCanvas->repaint();
    // The button is created disabled. The first card enables it, and a click on the card area
    // depends on that state.
    fullScreenButton->setEnabled(true);
    setModified(true);
    Event_EnableMenuItems();
}

void frmHolmesCard::OnLayoutMenuChanged()
{
    // Going back to "Default Layout" with both pictures loaded also resets cardLayout, through
    // Convert.
    layoutButton->setEnabled(layoutMenu->currentIndex() == 1);
    Convert();
}

void frmHolmesCard::OnLayoutClicked()
{
    {
        // The inner block destroys the dialog before the new composition starts.
        class frmHolmesLayout dialog(cardLayout, pLeft.size(), this);
        Ui().showModal(dialog);
        if (const std::optional<cHolmesCard> chosen = dialog.chosenCard())
            cardLayout = *chosen;
    }
    Convert();
}

void frmHolmesCard::OnOffsetBoxToggled()
{
    offsetButton->setEnabled(offsetBox->isChecked());
    Convert();
}

void frmHolmesCard::OnAlignmentBoxToggled()
{
    alignmentButton->setEnabled(alignmentBox->isChecked());
    // The "mnuCropWithAlignment" item depends on this box, so the menu has to follow each change
    // of it.
    Event_EnableMenuItems();
    Convert();
}

// ---- The card preview and the full-screen view ----

void frmHolmesCard::OnCardCanvasPaint(QPainter &g)
{
    const QSize size = cardCanvas->size();
    if (pImage.isNull()) {
        g.fillRect(QRect(QPoint(0, 0), size), QColor(0xFF, 0xFF, 0xFF));
    } else {
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        const CardPreviewFit fit = FitCardPreview(pImage.size(), QSizeF(size));
        if (fit.fillsCanvas) {
            g.drawImage(QRectF(0, 0, size.width(), size.height()), pImage);
        } else {
            g.fillRect(QRect(QPoint(0, 0), size), QColor(0xFF, 0xFF, 0xFF));
            // Half of the unused space goes on each side: a preview of 400 by 200 on a 400 by 300
            // canvas starts at (0, 50).
            const QPointF corner((size.width() - fit.size.width()) / 2.0, (size.height() - fit.size.height()) / 2.0);
            g.drawImage(QRectF(corner, QSizeF(fit.size)), pImage);
        }
    }
    // The frame comes last, because the picture or the white ground would cover it.
    DrawFrame(g, size);
}

bool frmHolmesCard::OnCardCanvasMouseDown(int, int)
{
    return true;
}

void frmHolmesCard::OnCardCanvasMouseUp(int, int)
{
    // Going through the button runs the same connected handler as a press on it.
    if (fullScreenButton->isEnabled())
        fullScreenButton->click();
}

void frmHolmesCard::OnFullScreenClicked()
{
    if (pImage.isNull())
        return;
    // The viewer keeps its own copy: a later card does not change what it shows.
    Module1::pFullScreen = pImage.copy();
    frmViewFullScreen();
}

bool frmHolmesCard::eventFilter(QObject *watched, QEvent *event)
try {
    // CreateControls installs this filter on the content area. The resize is not consumed: it
    // still goes on to the base class.
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        ApplyAnchors(static_cast<QResizeEvent *>(event)->size());
    return WorkWindow::eventFilter(watched, event);
} catch (...) {
    // An exception must not travel out into Qt's event loop, so it is reported here and the event
    // counts as handled.
    ReportCaughtError();
    return true;
}
