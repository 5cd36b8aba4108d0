#include "frmDualImages.h"

#include "DualImageLimits.h"
#include "PlacedPicture.h"
#include "PreviewCanvas.h"

#include "app_ui/WindowWork.h"
#include "picture/ConvertErrorDrawing.h"
#include "picture/ShippedPictures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

void frmDualImages::OnConvertOptionChanged()
{
    Convert(false);
}

void frmDualImages::OnBlackAndWhiteToggled()
{
    channelMenu->setEnabled(blackAndWhiteBox->isChecked());
    Convert(false);
}

void frmDualImages::OnPendingConvertTimer()
{
    // The timer fires between the events a running conversion lets through; its own conversion waits
    // for that one's end, as it would have waited in the event queue.
    WindowWork::AfterWork(this, [this] { Convert(false); });
}

QList<QWidget *> frmDualImages::EditingControls() const
{
    return {convertOptionsBox, horizontalOffsetSlider, verticalOffsetSlider,
            fullScreenButton,  horizontalOffsetLabel,  verticalOffsetLabel};
}

void frmDualImages::DisableEditing()
{
    const QList<QWidget *> editing = EditingControls();
    for (QWidget *control : editing)
        control->setEnabled(false);
    // Repainted at once, so that the user sees why the options do not answer before the conversion
    // that follows begins.
    for (QWidget *control : editing)
        control->repaint();
}

void frmDualImages::EnableEditing()
{
    for (QWidget *control : EditingControls())
        control->setEnabled(true);
}

void frmDualImages::Convert(bool reloadIfSizesDiffer)
{
    try {
        // The pixel work runs away from the window's thread, which only repaints meanwhile: no click
        // reaches the window until the conversion ends. A large pair locks the options only so that the
        // user sees why they do not answer while the placeholder shows.
        const bool large = IsLargeDualPair(pLeft, pRight);
        if (large)
            DisableEditing();

        if (reloadIfSizesDiffer && !pLeft.isNull() && !pRight.isNull() && !fLeft.isEmpty() && !fRight.isEmpty() &&
            pLeft.size() != pRight.size()) {
            // Both pictures are brought to one size as they are now in the window (never re-read from
            // their files, which may be gone or hold something else), and converted a moment later. Both
            // are made before either side changes, so a failure leaves the pair as it was.
            auto [placedLeft, placedRight] = WindowWork::Run([left = pLeft, right = pRight] {
                const int width = std::max(left.width(), right.width());
                const int height = std::max(left.height(), right.height());
                return std::pair{PlacedPicture(left, width, height, 0, 0), PlacedPicture(right, width, height, 0, 0)};
            });
            pLeft = std::move(placedLeft);
            pRight = std::move(placedRight);
            leftPictureCanvas->update();
            rightPictureCanvas->update();
            pendingConvertTimer->start();
            Event_EnableMenuItems();
            return;
        }

        if (pLeft.isNull() || pRight.isNull()) {
            EnableEditing();
            return;
        }

        // The old result goes first, so that two full results never have to fit in memory at once.
        pImage = Picture();
        if (large) {
            pImage = pConverting();
            RefreshNow(convertedPictureCanvas);
        }
        sizeWarningCanvas->setVisible(pLeft.size() != pRight.size());

        DualConvertOptions options;
        options.xAlignment = XAlignment;
        options.yAlignment = YAlignment;
        options.doubleWidth = doubleWidthBox->isChecked();
        options.doubleHeight = doubleHeightBox->isChecked();
        options.blackAndWhite = blackAndWhiteBox->isChecked();
        options.channel = channelMenu->currentIndex();
        options.glasses = glassesMenu->currentIndex();
        // The converter keeps what it prepared for the next conversion; only one conversion runs at a
        // time, since the timer's waits for the end of a running one.
        pImage = WindowWork::Run(
            [this, left = pLeft, right = pRight, options] { return myConverter.Convert(left, right, options); });

        RefreshNow(convertedPictureCanvas);
        fullScreenButton->setEnabled(true);
        setModified(true);
        EnableEditing();
    } catch (const std::exception &) {
        pImage = ConvertErrorCopy();
        RefreshNow(convertedPictureCanvas);
        EnableEditing();
    }
    Event_EnableMenuItems();
}
