/*
 * Fills the pair from single pictures, side-by-side pictures and MPO files, and paints the two
 * source previews. The open dialogs and the drops for one side share LoadIntoSide, which passes an
 * MPO file on to OpenMyMPOFile and so fills both sides. Files are decoded before the window's
 * pictures are touched, which is why a declined file changes nothing. After a load the previews
 * are repainted and the menu updated; the dialog paths then set the title and call Convert.
 */
#include "frmHolmesCard.h"

#include "CardCanvas.h"
#include "CardFitting.h"
#include "PairPictures.h"

#include "app/Module1.h"
#include "app/UiServices.h"
#include "picture/DialogFileTypes.h"
#include "picture_files/OpenMPOFile.h"
#include "picture_files/PictureFileIO.h"
#include "picture_ui/PictureOpenQuestion.h"

#include <QPainter>

namespace {

const QString kErrorOpening = QStringLiteral("Error opening picture.");

/// A picture file opened as the user asked and normalised, then made into what `pass` makes of it in the
/// same work.
DecodedPicture LoadSidePicture(QWidget *parent, const QString &file, const OpenedPass &pass = {})
{
    return OpenWorkingPicture(parent, file, pass);
}

} // namespace

// The result refers to the member itself, so an assignment through it replaces pLeft or pRight.
Picture &frmHolmesCard::PictureOf(Side side)
{
    return side == Side::Left ? pLeft : pRight;
}

CardCanvas *frmHolmesCard::CanvasOf(Side side)
{
    return side == Side::Left ? leftPictureCanvas : rightPictureCanvas;
}

bool frmHolmesCard::OnLeftCanvasMouseDown(int, int)
{
    return true;
}

void frmHolmesCard::OnLeftCanvasMouseUp(int, int)
{
    OpenLeftImage();
}

bool frmHolmesCard::OnRightCanvasMouseDown(int, int)
{
    return true;
}

void frmHolmesCard::OnRightCanvasMouseUp(int, int)
{
    OpenRightImage();
}

void frmHolmesCard::OnLeftCanvasPaint(QPainter &g)
{
    PaintSide(g, leftPictureCanvas, pLeft);
}

void frmHolmesCard::OnRightCanvasPaint(QPainter &g)
{
    PaintSide(g, rightPictureCanvas, pRight);
}

void frmHolmesCard::PaintSide(QPainter &g, CardCanvas *canvas, const Picture &picture)
{
    const QSize size = canvas->size();
    if (picture.isNull()) {
        Module1::Click2LoadSplash(&g, size.width(), size.height(), true);
    } else {
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        const SourcePreviewFit fit = FitSourcePreview(picture.size(), QSizeF(size));
        // A fit that fills the area is stretched over it; any other one is centred on white.
        if (fit.fillsArea) {
            g.drawImage(QRectF(0, 0, size.width(), size.height()), picture);
        } else {
            g.fillRect(QRect(QPoint(0, 0), size), QColor(0xFF, 0xFF, 0xFF));
            // A preview of 180 by 240 in the 320 by 240 area starts at (70, 0).
            const QPointF corner((size.width() - fit.size.width()) / 2.0, (size.height() - fit.size.height()) / 2.0);
            g.drawImage(QRectF(corner, QSizeF(fit.size)), picture);
        }
    }
    // The frame is drawn last, over the picture as well as over the invitation to click.
    g.setPen(QColor(0, 0, 0));
    g.setBrush(Qt::NoBrush);
    g.drawRect(0, 0, size.width() - 1, size.height() - 1);
}

bool frmHolmesCard::_mnuOpenLeftPicture_Action()
{
    OpenLeftImage();
    return false;
}

bool frmHolmesCard::_mnuOpenRightPicture_Action()
{
    OpenRightImage();
    return false;
}

bool frmHolmesCard::_mnuOpenDualImage_Action()
{
    OpenSideBySide();
    return false;
}

bool frmHolmesCard::_mnuOpenMPO_Action()
{
    const QString file = Ui().openFile(this, FileTypes1::NameFilters({&FileTypes1::MPO()}));
    // A cancelled dialog gives an empty name and nothing happens.
    if (!file.isEmpty())
        OpenMyMPOFile(file);
    return false;
}

void frmHolmesCard::OpenLeftImage()
{
    OpenSideImage(Side::Left);
}

void frmHolmesCard::OpenRightImage()
{
    OpenSideImage(Side::Right);
}

bool frmHolmesCard::LoadIntoSide(Side side, const QString &file)
{
    Picture &picture = PictureOf(side);
    if (FileTypes1::IsMPOName(file)) {
        // An empty side says "Error opening picture." below, after a failed load of any kind.
        if (OpenMyMPOFile(file, !picture.isNull()) == OpenFailure::Declined)
            return false;
    } else {
        const DecodedPicture opened = LoadSidePicture(this, file);
        // A picture the user chose not to open, or was told about, leaves the window as it was.
        if (opened.failure == OpenFailure::Declined)
            return false;
        // Every result but Declined is stored, so a null picture empties the side and leads to the
        // message below.
        picture = opened.picture;
    }
    // After a failed MPO load a filled side still has its old picture. This test then stays
    // silent, and OpenMyMPOFile was asked to do the telling.
    if (picture.isNull())
        Module1::ShowMessageBox(kErrorOpening, 2);
    return true;
}

void frmHolmesCard::OpenSideImage(Side side)
{
    const QString file = Ui().openFile(this, FileTypes1::NameFilters({&FileTypes1::AllImages(), &FileTypes1::MPO()}));
    if (file.isEmpty())
        return;
    // False means that nothing changed, so the title, the proposed name and the card must stay
    // too.
    if (!LoadIntoSide(side, file))
        return;
    // A loaded MPO file has already set the proposed name from its own file name, and this line
    // would overwrite it.
    if (!FileTypes1::IsMPOName(file))
        DefaultName = QStringLiteral("New Holmes Card");
    CanvasOf(side)->repaint();
    Event_EnableMenuItems();
    SetTitleFromFile(file);
    Convert();
}

void frmHolmesCard::DropOnSide(Side side, const QString &file)
{
    if (file.isEmpty()) {
        Module1::ShowMessageBox(kErrorOpening, 2);
        return;
    }
    // For an MPO file OpenMyMPOFile has already set the title and composed a card by the time this
    // returns. Any other picture is only shown, and enters a card at the next Convert.
    if (!LoadIntoSide(side, file))
        return;
    CanvasOf(side)->repaint();
    Event_EnableMenuItems();
}

void frmHolmesCard::OnLeftCanvasDrop(const QString &file)
{
    DropOnSide(Side::Left, file);
}

void frmHolmesCard::OnRightCanvasDrop(const QString &file)
{
    DropOnSide(Side::Right, file);
}

void frmHolmesCard::OpenSideBySide()
{
    const QString file = Ui().openFile(this, FileTypes1::NameFilters({&FileTypes1::AllImages()}));
    if (file.isEmpty())
        return;
    // The pass fills this by reference during the load, so it must be declared first. It stays
    // empty when the pass does not run.
    std::optional<std::pair<Picture, Picture>> halves;
    const OpenedPass split{"split", [&halves](const Picture &whole) { halves = CardPair::SplitSideBySide(whole); }};
    // Only the failure is read from the result: the halves are kept and the whole picture is
    // dropped.
    if (LoadSidePicture(this, file, split).failure == OpenFailure::Declined)
        return;
    // A picture one pixel wide has no halves: like one that does not decode, it changes nothing.
    if (!halves) {
        Module1::ShowMessageBox(kErrorOpening, 2);
        return;
    }
    // For "beach.jpg" the proposed name becomes "beach", while the title shows the full
    // "beach.jpg".
    SetDefaultNameFromFile(file);
    pLeft = halves->first;
    pRight = halves->second;
    leftPictureCanvas->repaint();
    rightPictureCanvas->repaint();
    Event_EnableMenuItems();
    SetTitleFromFile(file);
    Convert();
}

OpenFailure frmHolmesCard::OpenMyMPOFile(const QString &file, bool sayWhenViewsFail)
{
    // An empty name returns without a message and without touching the window.
    if (file.isEmpty())
        return OpenFailure::DoesNotDecode;
    // The right view takes the left view's size: a larger one is cut, a smaller one leaves white.
    const MpoPass intoOneFrame{"views into one frame", [](Module1::MpoViews &views) {
                                   // The size is taken before the left view is replaced. With a
                                   // left view of 1000 by 800 and a right one of 1200 by 700, the
                                   // right one loses 200 columns and gains 100 white rows.
                                   const QSize frame = views.left.size();
                                   views.left = CardPair::CopyIntoFrame(views.left, frame);
                                   views.right = CardPair::CopyIntoFrame(views.right, frame);
                               }};
    const Module1::MpoViews views = OpenMPOFileAsked(this, file, intoOneFrame);
    // This comes before the check below, so it receives every result, a success included.
    TellMpoFailure(file, views, sayWhenViewsFail);
    if (views.failure != OpenFailure::None)
        return views.failure;
    SetDefaultNameFromFile(file);
    // Both sides change together and only after a full success, so a new view never stands beside
    // one from the old pair.
    pLeft = views.left;
    pRight = views.right;
    leftPictureCanvas->repaint();
    rightPictureCanvas->repaint();
    Event_EnableMenuItems();
    SetTitleFromFile(file);
    Convert();
    return OpenFailure::None;
}
