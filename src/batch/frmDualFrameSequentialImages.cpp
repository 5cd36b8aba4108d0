#include "frmDualFrameSequentialImages.h"

#include "BatchFolder.h"
#include "BatchPreviewCanvas.h"
#include "DualBatchRun.h"
#include "mbDualSequential.h"

#include "app/Module1.h"
#include "app/SingleWindow.h"
#include "app/UiServices.h"
#include "picture/PictureFile.h"
#include "picture/ShippedPictures.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

namespace {

const QString kHelpPage = QStringLiteral("DualSequentialImages.htm");

} // namespace

class frmDualFrameSequentialImages *frmDualFrameSequentialImages()
{
    return SingleWindow<class frmDualFrameSequentialImages>::get(
        [] { return new class frmDualFrameSequentialImages(); });
}

frmDualFrameSequentialImages::frmDualFrameSequentialImages()
{
    setWindowTitle(QStringLiteral("Batch - Dual Images"));
    HideCloseButton();
    mbDualSequential(menuBar(), {[this] { PushButton1->click(); }, [this] { PushButton5->click(); },
                                 [this] { PushButton2->click(); }, [this] { close(); },
                                 [] { Module1::OpenThisHelpFile(kHelpPage); }});
    SetContentSize(QSize(808, 420), false);
    CreateControls();
    BindHandlers();
    Timer1->start();
}

void frmDualFrameSequentialImages::BindHandlers()
{
    Canvas1->picture = [this] { return pLeft; };
    Canvas2->picture = [this] { return pRight; };
    Canvas3->picture = [this] { return pImage; };
    Canvas1->mark = Canvas2->mark = [] { return pRedX(); };
    Canvas3->mark = [this] { return GotDestFolder ? pGreenCheck() : pRedX(); };
    // A disabled button ignores the push: no picker runs during a run or for a mode without a right folder.
    Canvas1->pressed = [this] { PushButton1->click(); };
    Canvas2->pressed = [this] { PushButton5->click(); };
    Canvas3->pressed = [this] { PushButton2->click(); };
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(PushButton5, &QPushButton::clicked, this, [this] { PushButton5_Action(); });
    connect(PopupMenu2, &QComboBox::currentIndexChanged, this, [this] { PopupMenu2_Change(); });
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    connect(PushButton3, &QPushButton::clicked, this, [this] { PushButton3_Action(); });
    connect(PushButton4, &QPushButton::clicked, this, [this] { PushButton4_Action(); });
    connect(Timer1, &QTimer::timeout, this, [this] { setMenuBar(menuBar()); });
    // A main window has no default or cancel button of its own: Return and Escape press them here.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)})
        connect(new QShortcut(key, this), &QShortcut::activated, PushButton3, &QPushButton::click);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, PushButton4, &QPushButton::click);
}

void frmDualFrameSequentialImages::forgetWindow()
{
    SingleWindow<class frmDualFrameSequentialImages>::forget(this);
}

void frmDualFrameSequentialImages::closeEvent(QCloseEvent *event)
{
    // The run still works with this window: it is deleted once the run has returned.
    if (myRunning)
        setAttribute(Qt::WA_DeleteOnClose, false);
    WorkWindow::closeEvent(event);
}

void frmDualFrameSequentialImages::Event_Close()
{
    HitCancel = true;
    myClosed = true;
    WorkWindow::Event_Close();
}

void frmDualFrameSequentialImages::PickSourceFolder(QString &folder, Picture &preview, const QString &prompt)
{
    folder = Ui().chooseFolder(this, prompt, BatchFolderStart());
    if (folder.isEmpty())
        return;
    preview = BatchFolderPreview(folder);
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

void frmDualFrameSequentialImages::PushButton1_Action()
{
    static const QString prompts[] = {QStringLiteral("Locate the Left Images Source Folder."),
                                      QStringLiteral("Locate the .MPO Source Folder."),
                                      QStringLiteral("Locate the Side-By-Side Images Source Folder.")};
    PickSourceFolder(lsf, pLeft, prompts[std::clamp(PopupMenu2->currentIndex(), 0, 2)]);
}

void frmDualFrameSequentialImages::PushButton5_Action()
{
    PickSourceFolder(rsf, pRight, QStringLiteral("Locate the Right Images Source Folder."));
}

void frmDualFrameSequentialImages::PushButton2_Action()
{
    df = Ui().chooseFolder(this, QStringLiteral("Locate the Destination Folder."), BatchFolderStart());
    if (df.isEmpty())
        return;
    GotDestFolder = true;
    Canvas3->update();
}

void frmDualFrameSequentialImages::PopupMenu2_Change()
{
    static const QString captions[] = {QStringLiteral("Left Image Folder"), QStringLiteral(".MPO Folder"),
                                       QStringLiteral("SBS Image Folder")};
    const int mode = std::clamp(PopupMenu2->currentIndex(), 0, 2);
    PushButton1->setText(captions[mode]);
    PushButton1->setEnabled(true);
    PushButton5->setText(QStringLiteral("Right Image Folder"));
    PushButton5->setEnabled(mode == int(DualSource::DualFolders));
}

void frmDualFrameSequentialImages::UpdateProgress(int value)
{
    if (!pLeft.isNull())
        Canvas1->update();
    if (!pRight.isNull())
        Canvas2->update();
    if (!pImage.isNull())
        Canvas3->update();
    ProgressBar1->setValue(std::min(value, ProgressBar1->maximum()));
}
