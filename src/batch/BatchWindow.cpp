/*
 * Ties the shared controls of a batch window to their handlers and serves a run from BeginRun to
 * EndRun. In between, the run hands over pictures through ShowPair, has them painted by
 * UpdateProgress, and lets the window answer during Yield and Await. myRunning keeps the folder
 * pickers shut and puts off the window's deletion, while HitCancel and myClosed together form the
 * stop request read through CancelRequested.
 */
#include "BatchWindow.h"

#include "BatchFolder.h"
#include "BatchLayout.h"
#include "BatchPreviewCanvas.h"
#include "app_ui/ReportingErrors.h"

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
    menuBarTimer = new QTimer(this);
    menuBarTimer->setObjectName(QStringLiteral("menuBarTimer"));
    menuBarTimer->setSingleShot(true);
    menuBarTimer->setInterval(10);
}

// The canvases, buttons and timer must exist before this call: it uses them at once, and the
// pointers to them start out null.
void BatchWindow::BindBatchControls()
{
    // The canvases call these at each paint, so a replaced picture needs only an update(), not a
    // new binding.
    firstSourceCanvas->picture = [this] { return FirstPreview(); };
    secondSourceCanvas->picture = [this] { return SecondPreview(); };
    resultCanvas->picture = [this] { return pImage; };
    firstSourceCanvas->mark = secondSourceCanvas->mark = [] { return pRedX(); };
    resultCanvas->mark = [this] { return DestinationChosen() ? pGreenCheck() : pRedX(); };
    // A disabled button ignores the push: no picker runs during a run.
    firstSourceCanvas->pressed = [this] { sourceFolderButton->click(); };
    resultCanvas->pressed = [this] { destinationFolderButton->click(); };
    connect(sourceFolderButton, &QPushButton::clicked, this, Reporting([this] { OnSourceFolderClicked(); }));
    connect(destinationFolderButton, &QPushButton::clicked, this, Reporting([this] { OnDestinationFolderClicked(); }));
    connect(startButton, &QPushButton::clicked, this, Reporting([this] { OnStartClicked(); }));
    connect(closeButton, &QPushButton::clicked, this, Reporting([this] { OnCloseClicked(); }));
    connect(menuBarTimer, &QTimer::timeout, this, Reporting([this] { setMenuBar(menuBar()); }));
    // A main window has no default or cancel button of its own: Return and Escape press them here.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)})
        connect(new QShortcut(key, this), &QShortcut::activated, startButton, &QPushButton::click);
    // Escape follows the button's caption: it closes an idle window and cancels a run.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, closeButton, &QPushButton::click);
}

void BatchWindow::CreateRunButtons(const QRect &startPlace, const QRect &closePlace)
{
    startButton = BatchLayout::MakeButton(centralWidget(), QStringLiteral("Start Conversion"), startPlace);
    startButton->setDefault(true);
    closeButton = BatchLayout::MakeButton(centralWidget(), QStringLiteral("Close"), closePlace);
}

void BatchWindow::ShowBarOnlyWhileRunning()
{
    myBarOnlyWhileRunning = true;
    progressBar->hide();
}

// Qt looks at the attribute after this handler returns, so clearing it here is in time;
// DeleteIfClosedAfterRun does the deletion instead.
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
    const FolderPreview found = WindowWork::Run([folder] { return BatchFolderPreview(folder); });
    preview = found.picture;
    // A folder that yields no preview is refused: its path is emptied again, and the repainting
    // below still runs so that the side shows its mark.
    if (preview.isNull()) {
        Module1::ShowMessageBox(found.failure, 2);
        folder.clear();
    }
    // The last result came from the earlier choice of folders, so it goes as well.
    pImage = Picture();
    UpdateProgress(0);
    // UpdateProgress passes over canvases without a picture, so those just emptied need their own
    // update() to drop the old image.
    firstSourceCanvas->update();
    secondSourceCanvas->update();
    resultCanvas->update();
}

void BatchWindow::OnDestinationFolderClicked()
{
    if (myRunning)
        return;
    destinationFolder = Ui().chooseFolder(this, QStringLiteral("Locate the Destination Folder."), BatchFolderStart());
    if (destinationFolder.isEmpty())
        return;
    DestinationChosen() = true;
    resultCanvas->update();
}

void BatchWindow::OnCloseClicked()
{
    // The caption is the state here: BeginRun sets "Cancel" and EndRun sets "Close", so a change
    // of wording there must be made here too.
    if (closeButton->text().compare(QStringLiteral("Close"), Qt::CaseInsensitive) == 0)
        close();
    else
        HitCancel = true;
}

void BatchWindow::UpdateProgress(int value)
{
    if (!FirstPreview().isNull())
        firstSourceCanvas->update();
    if (!SecondPreview().isNull())
        secondSourceCanvas->update();
    if (!pImage.isNull())
        resultCanvas->update();
    // QProgressBar ignores a value above its maximum, so 12 of 10 is set as 10 and the bar still
    // fills.
    progressBar->setValue(std::min(value, progressBar->maximum()));
}

void BatchWindow::DisableDisplay()
{
    for (QWidget *control : myRunLocked)
        control->setEnabled(false);
    progressBar->show();
    // Paints the locked controls at once, without waiting for the event loop.
    repaint();
    Module1::DoEvents(100);
}

void BatchWindow::EnableDisplay()
{
    for (QWidget *control : myRunLocked)
        control->setEnabled(true);
    // DisableDisplay shows the bar in every window; it is hidden again only where
    // ShowBarOnlyWhileRunning was called.
    if (myBarOnlyWhileRunning)
        progressBar->hide();
}

void BatchWindow::BeginRun()
{
    // Set before DisableDisplay, which handles events: a close arriving there must already count
    // as one during a run.
    myRunning = true;
    closeButton->setText(QStringLiteral("Cancel"));
    // The locking comes after this, so closeButton must stay out of myRunLocked or the run could
    // not be cancelled.
    closeButton->setEnabled(true);
    DisableDisplay();
}

void BatchWindow::EndRun()
{
    closeButton->setText(QStringLiteral("Close"));
    EnableDisplay();
    myRunning = false;
}

void BatchWindow::SetProgressMaximum(int maximum)
{
    progressBar->setMaximum(std::max(maximum, 0));
    progressBar->setValue(0);
}

void BatchWindow::ShowPair(const Picture &left, const Picture &right, const Picture &result)
{
    // Only stores the pictures; they appear at the next paint, which UpdateProgress requests.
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
    // The loop asks the future itself, so work that is already done is not waited for.
    while (!work.isFinished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BatchWindow::Message(const QString &message, int icon)
{
    Module1::ShowMessageBox(message, icon);
}

bool BatchWindow::CancelRequested() const
{
    // ClearCancel resets HitCancel alone, so myClosed is tested as well: a window closed before
    // that call still stops its run.
    return HitCancel || myClosed;
}

void BatchWindow::ClearCancel()
{
    HitCancel = false;
}
