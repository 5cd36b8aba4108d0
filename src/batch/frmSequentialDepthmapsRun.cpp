#include "frmSequentialDepthmaps.h"

#include "DepthBatchRun.h"

#include "app/Module1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <algorithm>

DepthBatchSettings frmSequentialDepthmaps::Settings() const
{
    DepthBatchSettings settings;
    settings.imageFolder = lsf;
    settings.depthFolder = rsf;
    settings.destination = df;
    settings.glassesCode = PopupMenu2->currentIndex();
    settings.depth = Slider1->value();
    settings.scaleDepthmap = CheckBox2->isChecked();
    settings.naming.sequential = RadioButton3->isChecked();
    settings.naming.jpeg = CheckBox1->isChecked();
    return settings;
}

void frmSequentialDepthmaps::PushButton3_Action()
{
    if (myRunning || PopupMenu2->currentIndex() < 0)
        return;
    const DepthBatchResult result = RunDepthBatch(Settings(), *this, pSource, pDepth, pImage);
    if (!result.started)
        return;
    pSource = result.source;
    pDepth = result.depth;
    pImage = result.image;
    UpdateProgress(0);
    if (myClosed)
        deleteLater();
}

void frmSequentialDepthmaps::PushButton4_Action()
{
    if (PushButton4->text().compare(QStringLiteral("Close"), Qt::CaseInsensitive) == 0)
        close();
    else
        HitCancel = true;
}

void frmSequentialDepthmaps::DisableDisplay()
{
    for (QWidget *control : {static_cast<QWidget *>(GroupBox1), static_cast<QWidget *>(GroupBox2),
                             static_cast<QWidget *>(GroupBox5), static_cast<QWidget *>(PushButton3)})
        control->setEnabled(false);
    repaint();
    Module1::DoEvents(100);
}

void frmSequentialDepthmaps::EnableDisplay()
{
    for (QWidget *control : {static_cast<QWidget *>(GroupBox1), static_cast<QWidget *>(GroupBox2),
                             static_cast<QWidget *>(GroupBox5), static_cast<QWidget *>(PushButton3)})
        control->setEnabled(true);
}

void frmSequentialDepthmaps::BeginRun()
{
    myRunning = true;
    PushButton4->setText(QStringLiteral("Cancel"));
    DisableDisplay();
}

void frmSequentialDepthmaps::EndRun()
{
    PushButton4->setText(QStringLiteral("Close"));
    EnableDisplay();
    myRunning = false;
}

void frmSequentialDepthmaps::SetProgressMaximum(int maximum)
{
    ProgressBar1->setMaximum(std::max(maximum, 0));
    ProgressBar1->setValue(0);
}

void frmSequentialDepthmaps::ShowPair(const Picture &left, const Picture &right, const Picture &result)
{
    pSource = left;
    pDepth = right;
    pImage = result;
}

void frmSequentialDepthmaps::Yield(int milliseconds)
{
    Module1::DoEvents(milliseconds);
}

void frmSequentialDepthmaps::Message(const QString &message, int icon)
{
    Module1::ShowMessageBox(message, icon);
}

bool frmSequentialDepthmaps::CancelRequested() const
{
    return HitCancel || myClosed;
}

void frmSequentialDepthmaps::ClearCancel()
{
    HitCancel = false;
}
