#include "frmSequentialImages.h"

#include "BatchFolder.h"
#include "BatchPreviewCanvas.h"
#include "SequentialBatchRun.h"
#include "mbSequentialImages.h"

#include "app/Module1.h"
#include "app/SingleWindow.h"
#include "app/UiServices.h"
#include "picture/ShippedPictures.h"

#include <QCloseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

namespace {

const QString kHelpPage = QStringLiteral("SequentialImages.htm");

} // namespace

class frmSequentialImages *frmSequentialImages()
{
    return SingleWindow<class frmSequentialImages>::get([] { return new class frmSequentialImages(); });
}

frmSequentialImages::frmSequentialImages()
{
    setWindowTitle(QStringLiteral("Sequential Images"));
    HideCloseButton();
    mbSequentialImages(menuBar(), {[this] { PushButton1->click(); }, [this] { PushButton2->click(); },
                                   [this] { close(); }, [] { Module1::OpenThisHelpFile(kHelpPage); }});
    SetContentSize(QSize(788, 344), false);
    CreateControls();
    BindHandlers();
    Timer1->start();
}

void frmSequentialImages::BindHandlers()
{
    Canvas1->picture = [this] { return pLeft; };
    Canvas2->picture = [this] { return pRight; };
    Canvas3->picture = [this] { return pImage; };
    Canvas1->mark = Canvas2->mark = [] { return pRedX(); };
    Canvas3->mark = [this] { return didDestOpen ? pGreenCheck() : pRedX(); };
    // A disabled button ignores the push: no picker runs during a run.
    Canvas1->pressed = Canvas2->pressed = [this] { PushButton1->click(); };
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

void frmSequentialImages::forgetWindow()
{
    SingleWindow<class frmSequentialImages>::forget(this);
}

void frmSequentialImages::closeEvent(QCloseEvent *event)
{
    // The run still works with this window: it is deleted once the run has returned.
    if (myRunning)
        setAttribute(Qt::WA_DeleteOnClose, false);
    WorkWindow::closeEvent(event);
}

void frmSequentialImages::Event_Close()
{
    HitCancel = true;
    myClosed = true;
    WorkWindow::Event_Close();
}

void frmSequentialImages::PushButton1_Action()
{
    if (myRunning)
        return;
    sf = Ui().chooseFolder(this, QStringLiteral("Locate the Source Folder."), BatchFolderStart());
    if (sf.isEmpty())
        return;
    // The old pair goes before the search, so that a refused folder never shows it.
    pLeft = Picture();
    pRight = Picture();
    pImage = Picture();
    PictStartIndex = 0;
    Canvas1->update();
    Canvas2->update();
    Canvas3->update();
    const SequentialPick pick = PickSequentialFrames(sf);
    if (pick.startIndex == 0) {
        sf.clear();
        Module1::ShowMessageBox(pick.message, pick.icon);
        return;
    }
    PictStartIndex = pick.startIndex;
    pLeft = pick.left;
    pRight = pick.right;
    UpdateProgress(0);
}

void frmSequentialImages::PushButton2_Action()
{
    if (myRunning)
        return;
    df = Ui().chooseFolder(this, QStringLiteral("Locate the Destination Folder."), BatchFolderStart());
    if (df.isEmpty())
        return;
    didDestOpen = true;
    Canvas3->update();
}

void frmSequentialImages::UpdateProgress(int value)
{
    if (!pLeft.isNull())
        Canvas1->update();
    if (!pRight.isNull())
        Canvas2->update();
    if (!pImage.isNull())
        Canvas3->update();
    ProgressBar1->setValue(std::min(value, ProgressBar1->maximum()));
    Module1::DoEvents(100);
}
