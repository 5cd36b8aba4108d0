#include "frmDualFrameSequentialImages.h"

#include "DualBatchRun.h"

#include "app/Module1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

DualBatchSettings frmDualFrameSequentialImages::Settings() const
{
    DualBatchSettings settings;
    settings.source = DualSource(PopupMenu2->currentIndex());
    settings.leftFolder = lsf;
    settings.rightFolder = rsf;
    settings.destination = df;
    settings.glassesCode = PopupMenu3->currentIndex();
    settings.blackWhite = CheckBox2->isChecked();
    settings.doubleWidth = CheckBox3->isChecked();
    settings.naming.sequential = RadioButton3->isChecked();
    settings.naming.jpeg = CheckBox1->isChecked();
    return settings;
}

void frmDualFrameSequentialImages::PushButton3_Action()
{
    if (myRunning || PopupMenu2->currentIndex() < 0 || PopupMenu2->currentIndex() > 2)
        return;
    const DualBatchResult result = RunDualBatch(Settings(), *this, pLeft, pRight, pImage);
    if (!result.started)
        return;
    pLeft = result.left;
    pRight = result.right;
    pImage = result.image;
    UpdateProgress(0);
    if (myClosed)
        deleteLater();
}

void frmDualFrameSequentialImages::PushButton4_Action()
{
    if (PushButton4->text().compare(QStringLiteral("Close"), Qt::CaseInsensitive) == 0)
        close();
    else
        HitCancel = true;
}

void frmDualFrameSequentialImages::DisableDisplay()
{
    for (QWidget *control : {static_cast<QWidget *>(GroupBox1), static_cast<QWidget *>(GroupBox2),
                             static_cast<QWidget *>(GroupBox5), static_cast<QWidget *>(PushButton3)})
        control->setEnabled(false);
    ProgressBar1->show();
    repaint();
    Module1::DoEvents(100);
}

void frmDualFrameSequentialImages::EnableDisplay()
{
    for (QWidget *control : {static_cast<QWidget *>(GroupBox1), static_cast<QWidget *>(GroupBox2),
                             static_cast<QWidget *>(GroupBox5), static_cast<QWidget *>(PushButton3)})
        control->setEnabled(true);
    ProgressBar1->hide();
}

void frmDualFrameSequentialImages::BeginRun()
{
    myRunning = true;
    PushButton4->setText(QStringLiteral("Cancel"));
    DisableDisplay();
}

void frmDualFrameSequentialImages::EndRun()
{
    PushButton4->setText(QStringLiteral("Close"));
    EnableDisplay();
    myRunning = false;
}

void frmDualFrameSequentialImages::SetProgressMaximum(int maximum)
{
    ProgressBar1->setMaximum(std::max(maximum, 0));
    ProgressBar1->setValue(0);
}

void frmDualFrameSequentialImages::ShowPair(const Picture &left, const Picture &right, const Picture &result)
{
    pLeft = left;
    pRight = right;
    pImage = result;
}

void frmDualFrameSequentialImages::Yield(int milliseconds)
{
    Module1::DoEvents(milliseconds);
}

void frmDualFrameSequentialImages::Message(const QString &message, int icon)
{
    Module1::ShowMessageBox(message, icon);
}

bool frmDualFrameSequentialImages::CancelRequested() const
{
    return HitCancel || myClosed;
}

void frmDualFrameSequentialImages::ClearCancel()
{
    HitCancel = false;
}
