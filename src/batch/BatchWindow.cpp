#include "BatchWindow.h"

#include "BatchFolder.h"
#include "BatchPreviewCanvas.h"

#include "app/Module1.h"
#include "app/UiServices.h"
#include "app_ui/WindowWork.h"
#include "picture/ShippedPictures.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

BatchWindow::BatchWindow()
{
    HideCloseButton();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(10);
}

void BatchWindow::BindBatchControls()
{
    Canvas1->picture = [this] { return FirstPreview(); };
    Canvas2->picture = [this] { return SecondPreview(); };
    Canvas3->picture = [this] { return pImage; };
    Canvas1->mark = Canvas2->mark = [] { return pRedX(); };
    Canvas3->mark = [this] { return DestinationChosen() ? pGreenCheck() : pRedX(); };
    // A disabled button ignores the push: no picker runs during a run.
    Canvas1->pressed = [this] { PushButton1->click(); };
    Canvas3->pressed = [this] { PushButton2->click(); };
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    connect(PushButton3, &QPushButton::clicked, this, [this] { PushButton3_Action(); });
    connect(PushButton4, &QPushButton::clicked, this, [this] { PushButton4_Action(); });
    connect(Timer1, &QTimer::timeout, this, [this] { setMenuBar(menuBar()); });
    // A main window has no default or cancel button of its own: Return and Escape press them here.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)})
        connect(new QShortcut(key, this), &QShortcut::activated, PushButton3, &QPushButton::click);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, PushButton4, &QPushButton::click);
}

void BatchWindow::ShowBarOnlyWhileRunning()
{
    myBarOnlyWhileRunning = true;
    ProgressBar1->hide();
}

void BatchWindow::closeEvent(QCloseEvent *event)
{
    // The run still works with this window: it is deleted once the run has returned.
    if (myRunning)
        setAttribute(Qt::WA_DeleteOnClose, false);
    WorkWindow::closeEvent(event);
}

void BatchWindow::Event_Close()
{
    HitCancel = true;
    myClosed = true;
    WorkWindow::Event_Close();
}

void BatchWindow::PickSourceFolder(QString &folder, Picture &preview, const QString &prompt)
{
    if (myRunning)
        return;
    folder = Ui().chooseFolder(this, prompt, BatchFolderStart());
    if (folder.isEmpty())
        return;
    preview = WindowWork::Run([folder] { return BatchFolderPreview(folder); });
    if (preview.isNull()) {
        Module1::ShowMessageBox(QStringLiteral("Invalid picture files."), 2);
        folder.clear();
    }
    pImage = Picture();
    UpdateProgress(0);
    Canvas1->update();
    Canvas2->update();
    Canvas3->update();
}

void BatchWindow::PushButton2_Action()
{
    if (myRunning)
        return;
    df = Ui().chooseFolder(this, QStringLiteral("Locate the Destination Folder."), BatchFolderStart());
    if (df.isEmpty())
        return;
    DestinationChosen() = true;
    Canvas3->update();
}

void BatchWindow::PushButton4_Action()
{
    if (PushButton4->text().compare(QStringLiteral("Close"), Qt::CaseInsensitive) == 0)
        close();
    else
        HitCancel = true;
}

void BatchWindow::UpdateProgress(int value)
{
    if (!FirstPreview().isNull())
        Canvas1->update();
    if (!SecondPreview().isNull())
        Canvas2->update();
    if (!pImage.isNull())
        Canvas3->update();
    ProgressBar1->setValue(std::min(value, ProgressBar1->maximum()));
}

void BatchWindow::DisableDisplay()
{
    for (QWidget *control : myRunLocked)
        control->setEnabled(false);
    ProgressBar1->show();
    repaint();
    Module1::DoEvents(100);
}

void BatchWindow::EnableDisplay()
{
    for (QWidget *control : myRunLocked)
        control->setEnabled(true);
    if (myBarOnlyWhileRunning)
        ProgressBar1->hide();
}

void BatchWindow::BeginRun()
{
    myRunning = true;
    PushButton4->setText(QStringLiteral("Cancel"));
    PushButton4->setEnabled(true);
    DisableDisplay();
}

void BatchWindow::EndRun()
{
    PushButton4->setText(QStringLiteral("Close"));
    EnableDisplay();
    myRunning = false;
}

void BatchWindow::SetProgressMaximum(int maximum)
{
    ProgressBar1->setMaximum(std::max(maximum, 0));
    ProgressBar1->setValue(0);
}

void BatchWindow::ShowPair(const Picture &left, const Picture &right, const Picture &result)
{
    FirstPreview() = left;
    SecondPreview() = right;
    pImage = result;
}

void BatchWindow::Yield(int milliseconds)
{
    Module1::DoEvents(milliseconds);
}

void BatchWindow::Await(QFuture<void> work)
{
    // The watcher's word that the work is done wakes the wait; until then the window repaints and its
    // Cancel button and menus answer, as in the run's pauses. A quit request does not end the wait: the
    // run goes on only with work that is done.
    QFutureWatcher<void> watcher;
    watcher.setFuture(work);
    while (!work.isFinished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BatchWindow::Message(const QString &message, int icon)
{
    Module1::ShowMessageBox(message, icon);
}

bool BatchWindow::CancelRequested() const
{
    return HitCancel || myClosed;
}

void BatchWindow::ClearCancel()
{
    HitCancel = false;
}
