/*
 * Runs the conversion of the loaded depth map and picture into the shown result, and answers the
 * option controls and the result canvas. Convert copies the inputs and the control settings, hands
 * them to WindowWork::Run and turns each failing outcome into a message; only the Converted
 * outcome replaces pImage. The other handlers keep dependent controls in step, and a click on the
 * result is passed on to the full-screen button.
 */
#include "frmDepthmapAnaglyph.h"

#include "DepthmapCanvas.h"
#include "GreySwatch.h"

#include "app/Module1.h"
#include "app/UiServices.h"
#include "app_ui/WindowWork.h"
#include "picture_ui/frmViewFullScreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

// Reads the controls into a plain value before the walk starts, so the walk on its own thread
// never has to touch a widget.
DepthmapOptions frmDepthmapAnaglyph::CurrentOptions() const
{
    DepthmapOptions options;
    options.glasses = glassesMenu->currentIndex();
    options.depth = depthSlider->value();
    options.scaleToPicture = scaleToPictureBox->isChecked();
    options.invert = invertBox->isChecked();
    options.midpoint = midpointSlider->value();
    options.blur = blurBox->isChecked();
    options.blurRadius = blurRadiusSlider->value();
    return options;
}

void frmDepthmapAnaglyph::OnConvertClicked()
{
    Convert();
}

void frmDepthmapAnaglyph::Convert()
{
    // The walk reports its column at most every 30 ms from its own thread; the window shows the latest
    // report each frame while the walk runs.
    WindowWork::Progress progress;
    // The pictures and options are captured by value, but progress by reference: it must outlive
    // the walk, which holds because Run returns only with the result.
    const DepthmapResult result = WindowWork::Run(
        [source = pSource, depth = pDepth, options = CurrentOptions(), &progress] {
            return ConvertDepthmap(source, depth, options,
                                   [&progress](int value, int maximum) { progress.Report(value, maximum); });
        },
        &progress,
        [this](int value, int maximum) {
            // The maximum goes first because QProgressBar ignores a value outside its current
            // range.
            convertProgress->setMaximum(maximum);
            convertProgress->setValue(value);
            convertProgress->repaint();
        });
    switch (result.outcome) {
    case DepthmapOutcome::MissingDepthmap:
        Module1::ShowMessageBox(QStringLiteral("Please load a depthmap first."), 0);
        return;
    case DepthmapOutcome::MissingPicture:
        Module1::ShowMessageBox(QStringLiteral("Please load a picture first."), 0);
        return;
    case DepthmapOutcome::BlurFailed:
        Ui().msgBox(QStringLiteral("Error applying blur."));
        return;
    case DepthmapOutcome::Converted:
        break;
    }
    // Stored only now that it is whole: a failure part-way leaves the previous result in place.
    pImage = result.image;
    resultCanvas->repaint();
    fullScreenButton->setEnabled(true);
    convertProgress->setValue(0);
    setModified(true);
    Event_EnableMenuItems();
}

bool frmDepthmapAnaglyph::OnResultCanvasMouseDown(int, int)
{
    return true;
}

void frmDepthmapAnaglyph::OnResultCanvasMouseUp(int, int)
{
    // The button's enabled state doubles as the sign that a result exists, so a click before the
    // first conversion does nothing.
    if (fullScreenButton->isEnabled())
        fullScreenButton->click();
}

void frmDepthmapAnaglyph::OnFullScreenClicked()
{
    Module1::pFullScreen = pImage.copy();
    frmViewFullScreen();
}

void frmDepthmapAnaglyph::OnDepthChanged()
{
    depthValueLabel->setText(QString::number(depthSlider->value()));
}

void frmDepthmapAnaglyph::OnInvertToggled()
{
    const bool inverted = invertBox->isChecked();
    if (inverted) {
        midpointCaption->setEnabled(false);
        midpointSlider->setEnabled(false);
        // If the midpoint was not 0 this fires OnMidpointChanged, which turns the swatch to 0 as
        // well. The old value is not kept: from 128, ticking and then unticking the box leaves the
        // slider at 0.
        midpointSlider->setValue(0);
        midpointSwatch->setEnabled(false);
    } else {
        midpointCaption->setEnabled(true);
        midpointSlider->setEnabled(true);
        midpointSwatch->setEnabled(true);
    }
}

void frmDepthmapAnaglyph::OnMidpointChanged()
{
    SetSwatchGrey(midpointSwatch, midpointSlider->value());
}

void frmDepthmapAnaglyph::OnBlurToggled()
{
    blurRadiusSlider->setEnabled(blurBox->isChecked());
}
