#include "PictureCanvas.h"
#include "SingleImageGeometry.h"
#include "frmSingleImage.h"

#include "app/Module1.h"
#include "app/UiServices.h"
#include "app_ui/WindowWork.h"
#include "picture_ui/PicturePass.h"

#include <QComboBox>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

using namespace SingleImageGeometry;

namespace {

/// The window's smallest content size.
const QSize kMinimumContent(500, 700);

void ApplyScrollRange(QScrollBar *bar, const ScrollRange &range)
{
    bar->setMaximum(range.maximum);
    if (!range.visible)
        bar->setValue(0);
    bar->setVisible(range.visible);
}

} // namespace

void frmSingleImage::OnZoomChanged()
{
    // Without a document the popup is out of reach (its group is disabled); code may still set the row.
    if (isOpening || pImageFull.isNull())
        return;
    Rezoom();
}

void frmSingleImage::Rezoom()
{
    Rezoom(WindowWork::Run([full = pImageFull, row = zoomMenu->currentIndex()] { return ZoomedPass(full, row); }));
}

Picture frmSingleImage::ZoomedPass(const Picture &full, int row)
{
    return PicturePass::Run("zoom", [&full, row] { return ZoomPicture(full, row); });
}

void frmSingleImage::Rezoom(const Picture &zoomed)
{
    ShowZoomed(zoomed);
    SizeWindow2Picture();
    ResetScrollBars();
    mySelections.clear();
    pictureCanvas->repaint();
    Event_EnableMenuItems();
}

void frmSingleImage::ShowZoomed(const Picture &zoomed)
{
    if (!zoomed.isNull())
        pImage = zoomed;
}

OpenedPass frmSingleImage::ZoomAfterOpen(Picture &zoomed) const
{
    return {"zoom",
            [row = zoomMenu->currentIndex(), &zoomed](const Picture &full) { zoomed = ZoomPicture(full, row); }};
}

void frmSingleImage::SizeWindow2Picture()
{
    RequirePicture(pImage, "the shown picture");
    const QRect screen = Ui().screenGeometry();
    const WindowFit fit = FitWindowToPicture(pImage.size(), screen.size(), kMinimumContent);
    const int menu = MenuHeight();
    // Qt holds a new size within the limits in force, so the old maximum must not stand in the way; and
    // a screen smaller than the window's minimum leaves the minimum in force.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(fit.size.width(), fit.size.height() + menu);
    setMaximumSize(std::max(fit.maximum.width(), minimumWidth()),
                   std::max(fit.maximum.height() + menu, minimumHeight()));
    const QPointer<frmSingleImage> self(this);
    const QSize fitted = pImage.size();
    Module1::DoEvents(1);
    // The events that ran may have closed the window, or fitted it to another picture already.
    if (!self || pImage.isNull() || pImage.size() != fitted)
        return;
    move(screen.topLeft() + fit.topLeft);
    // The canvas follows the size the window took, also where its resize event has not come yet.
    Event_Resized(centralWidget()->size());
}

void frmSingleImage::Event_Resized(QSize content)
{
    ApplyAnchors(content);
    pictureCanvas->resize(CanvasSize(content, pImage.isNull() ? QSize() : pImage.size()));
    ResetScrollBars();
}

void frmSingleImage::ResetScrollBars()
{
    if (pImage.isNull()) {
        ApplyScrollRange(horizontalScrollBar, {});
        ApplyScrollRange(verticalScrollBar, {});
        return;
    }
    ApplyScrollRange(horizontalScrollBar, ScrollRangeFor(pImage.width(), pictureCanvas->width()));
    ApplyScrollRange(verticalScrollBar, ScrollRangeFor(pImage.height(), pictureCanvas->height()));
}

void frmSingleImage::OnScrolled()
{
    pictureCanvas->repaint();
}

void frmSingleImage::OnCanvasPaint(QPainter &g, const QRect &area)
{
    if (pImage.isNull()) {
        Module1::Click2LoadSplash(&g, pictureCanvas->width(), pictureCanvas->height(), true);
        return;
    }
    // Only the part of the picture inside the area to repaint is drawn, and the overlay over it.
    const QPoint offset(horizontalScrollBar->value(), verticalScrollBar->value());
    const QRect source = area.translated(offset).intersected(pImage.rect());
    if (source != area.translated(offset))
        g.fillRect(area, Qt::white);
    if (source.isEmpty())
        return;
    g.drawImage(source.topLeft() - offset, pImage, source);
    if (SelectionCount() > 0)
        g.drawImage(source.topLeft() - offset, SelectionModel::Overlay(mySelections, source));
}

void frmSingleImage::OnCanvasDrop(const QString &file)
{
    if (file.isEmpty()) {
        Module1::ShowMessageBox(QStringLiteral("Error opening picture."), 2);
        return;
    }
    mOpenPicturef(file);
    pictureCanvas->update();
}
