#include "frmDepthmapAnaglyph.h"

#include "DepthmapCanvas.h"

#include "app/Module1.h"
#include "app/UiServices.h"
#include "app/WindowWork.h"
#include "picture/frmViewFullScreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

DepthmapOptions frmDepthmapAnaglyph::CurrentOptions() const
{
    DepthmapOptions options;
    options.glasses = PopupMenu1->currentIndex();
    options.depth = Slider1->value();
    options.scaleToPicture = CheckBox1->isChecked();
    options.invert = CheckBox2->isChecked();
    options.midpoint = Slider2->value();
    options.blur = CheckBox4->isChecked();
    options.blurRadius = Slider3->value();
    return options;
}

void frmDepthmapAnaglyph::PushButton2_Action()
{
    Convert();
}

void frmDepthmapAnaglyph::Convert()
{
    // The walk reports its column at most every 30 ms from its own thread; the window shows the latest
    // report each frame while the walk runs.
    WindowWork::Progress progress;
    const DepthmapResult result = WindowWork::Run(
        [source = pSource, depth = pDepth, options = CurrentOptions(), &progress] {
            return ConvertDepthmap(source, depth, options,
                                   [&progress](int value, int maximum) { progress.Report(value, maximum); });
        },
        &progress,
        [this](int value, int maximum) {
            ProgressBar1->setMaximum(maximum);
            ProgressBar1->setValue(value);
            ProgressBar1->repaint();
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
    Canvas3->repaint();
    PushButton1->setEnabled(true);
    ProgressBar1->setValue(0);
    setModified(true);
    Event_EnableMenuItems();
}

bool frmDepthmapAnaglyph::Canvas3_MouseDown(int, int)
{
    return true;
}

void frmDepthmapAnaglyph::Canvas3_MouseUp(int, int)
{
    if (PushButton1->isEnabled())
        PushButton1->click();
}

void frmDepthmapAnaglyph::PushButton1_Action()
{
    Module1::pFullScreen = pImage.copy();
    frmViewFullScreen();
}

void frmDepthmapAnaglyph::Slider1_ValueChanged()
{
    StaticText5->setText(QString::number(Slider1->value()));
}

void frmDepthmapAnaglyph::CheckBox2_Action()
{
    const bool inverted = CheckBox2->isChecked();
    if (inverted) {
        StaticText6->setEnabled(false);
        Slider2->setEnabled(false);
        Slider2->setValue(0);
        Rectangle1->setEnabled(false);
    } else {
        StaticText6->setEnabled(true);
        Slider2->setEnabled(true);
        Rectangle1->setEnabled(true);
    }
}

void frmDepthmapAnaglyph::Slider2_ValueChanged()
{
    const int v = Slider2->value();
    QPalette palette = Rectangle1->palette();
    // The swatch shows its grey whether or not it is enabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, QColor(v, v, v));
        palette.setColor(group, QPalette::WindowText, QColor(0, 0, 0));
    }
    Rectangle1->setPalette(palette);
}

void frmDepthmapAnaglyph::CheckBox4_Action()
{
    Slider3->setEnabled(CheckBox4->isChecked());
}
