#include "frmDualImages.h"

#include "DualImageLimits.h"
#include "PlacedPicture.h"
#include "PreviewCanvas.h"

#include "picture/ConvertErrorDrawing.h"
#include "picture/ShippedPictures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

void frmDualImages::CheckBox1_Action()
{
    Convert(false);
}

void frmDualImages::CheckBox4_Action()
{
    Convert(false);
}

void frmDualImages::CheckBox2_Action()
{
    PopupMenu1->setEnabled(CheckBox2->isChecked());
    Convert(false);
}

void frmDualImages::PopupMenu1_Change()
{
    Convert(false);
}

void frmDualImages::PopupMenu2_Change()
{
    Convert(false);
}

void frmDualImages::Timer1_Action()
{
    Convert(false);
}

QList<QWidget *> frmDualImages::EditingControls() const
{
    return {GroupBox1, Slider1, Slider2, PushButton1, StaticText4, StaticText5};
}

void frmDualImages::DisableEditing()
{
    const QList<QWidget *> editing = EditingControls();
    for (QWidget *control : editing)
        control->setEnabled(false);
    // Repainted at once: the conversion that follows runs without events, and the user should see why.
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
        // Nothing here lets events run: a large pair locks the options only so that the user sees
        // why they do not answer while the placeholder shows.
        const bool large = IsLargeDualPair(pLeft, pRight);
        if (large)
            DisableEditing();

        if (reloadIfSizesDiffer && !pLeft.isNull() && !pRight.isNull() && !fLeft.isEmpty() && !fRight.isEmpty() &&
            pLeft.size() != pRight.size()) {
            // Both pictures are brought to one size as they are now in the window (never re-read from
            // their files, which may be gone or hold something else), and converted a moment later. Both
            // are made before either side changes, so a failure leaves the pair as it was.
            const int width = std::max(pLeft.width(), pRight.width());
            const int height = std::max(pLeft.height(), pRight.height());
            Picture left = PlacedPicture(pLeft, width, height, 0, 0);
            Picture right = PlacedPicture(pRight, width, height, 0, 0);
            pLeft = std::move(left);
            pRight = std::move(right);
            Canvas1->update();
            Canvas2->update();
            Timer1->start();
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
            RefreshNow(Canvas3);
        }
        Canvas4->setVisible(pLeft.size() != pRight.size());

        DualConvertOptions options;
        options.xAlignment = XAlignment;
        options.yAlignment = YAlignment;
        options.doubleWidth = CheckBox1->isChecked();
        options.doubleHeight = CheckBox4->isChecked();
        options.blackAndWhite = CheckBox2->isChecked();
        options.channel = PopupMenu1->currentIndex();
        options.glasses = PopupMenu2->currentIndex();
        pImage = myConverter.Convert(pLeft, pRight, options);

        RefreshNow(Canvas3);
        PushButton1->setEnabled(true);
        setModified(true);
        EnableEditing();
    } catch (const std::exception &) {
        pImage = ConvertErrorCopy();
        RefreshNow(Canvas3);
        EnableEditing();
    }
    Event_EnableMenuItems();
}
