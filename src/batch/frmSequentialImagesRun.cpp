#include "frmSequentialImages.h"

#include "SequentialBatchRun.h"

#include "app/Module1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

SequentialBatchSettings frmSequentialImages::Settings() const
{
    SequentialBatchSettings settings;
    settings.source = sf;
    settings.destination = df;
    settings.glassesCode = PopupMenu2->currentIndex();
    settings.jpeg = CheckBox1->isChecked();
    settings.startIndex = std::max(PictStartIndex, 1);
    return settings;
}

void frmSequentialImages::PushButton3_Action()
{
    if (myRunning || PopupMenu2->currentIndex() < 0 || PopupMenu2->currentIndex() > 8)
        return;
    const SequentialBatchResult result = RunSequentialBatch(Settings(), *this, pLeft, pRight, pImage);
    if (!result.started)
        return;
    pLeft = result.left;
    pRight = result.right;
    pImage = result.image;
    if (myClosed)
        deleteLater();
}

void frmSequentialImages::PushButton4_Action()
{
    if (PushButton4->text().compare(QStringLiteral("Close"), Qt::CaseInsensitive) == 0)
        close();
    else
        HitCancel = true;
}

void frmSequentialImages::DisableDisplay()
{
    for (QWidget *control : {static_cast<QWidget *>(GroupBox1), static_cast<QWidget *>(GroupBox2),
                             static_cast<QWidget *>(GroupBox4), static_cast<QWidget *>(PushButton3)})
        control->setEnabled(false);
    repaint();
    Module1::DoEvents(100);
}

void frmSequentialImages::EnableDisplay()
{
    for (QWidget *control : {static_cast<QWidget *>(GroupBox1), static_cast<QWidget *>(GroupBox2),
                             static_cast<QWidget *>(GroupBox4), static_cast<QWidget *>(PushButton3)})
        control->setEnabled(true);
}

void frmSequentialImages::BeginRun()
{
    myRunning = true;
    PushButton4->setText(QStringLiteral("Cancel"));
    PushButton4->setEnabled(true);
    DisableDisplay();
}

void frmSequentialImages::EndRun()
{
    PushButton4->setText(QStringLiteral("Close"));
    EnableDisplay();
    myRunning = false;
}

void frmSequentialImages::SetProgressMaximum(int maximum)
{
    ProgressBar1->setMaximum(std::max(maximum, 0));
    ProgressBar1->setValue(0);
}

void frmSequentialImages::ShowPair(const Picture &left, const Picture &right, const Picture &result)
{
    pLeft = left;
    pRight = right;
    pImage = result;
}

void frmSequentialImages::Yield(int milliseconds)
{
    Module1::DoEvents(milliseconds);
}

void frmSequentialImages::Message(const QString &message, int icon)
{
    Module1::ShowMessageBox(message, icon);
}

bool frmSequentialImages::CancelRequested() const
{
    return HitCancel || myClosed;
}

void frmSequentialImages::ClearCancel()
{
    HitCancel = false;
}
