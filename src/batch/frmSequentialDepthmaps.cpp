#include "frmSequentialDepthmaps.h"

#include "BatchFolder.h"
#include "BatchPreviewCanvas.h"
#include "mbDualSequential.h"

#include "app/Module1.h"
#include "app/SingleWindow.h"
#include "app/UiServices.h"
#include "picture/ShippedPictures.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QTimer>

#include <algorithm>

namespace {

const QString kHelpPage = QStringLiteral("DualSequentialImages.htm");

} // namespace

class frmSequentialDepthmaps *frmSequentialDepthmaps()
{
    return SingleWindow<class frmSequentialDepthmaps>::get([] { return new class frmSequentialDepthmaps(); });
}

frmSequentialDepthmaps::frmSequentialDepthmaps()
{
    setWindowTitle(QStringLiteral("Batch - Sequential Depthmaps"));
    HideCloseButton();
    // The bar's left-source command chooses the image folder, its right-source command the depth maps.
    mbDualSequential(menuBar(), {[this] { PushButton1->click(); }, [this] { PushButton5->click(); },
                                 [this] { PushButton2->click(); }, [this] { close(); },
                                 [] { Module1::OpenThisHelpFile(kHelpPage); }});
    SetContentSize(QSize(808, 438), false);
    CreateControls();
    BindHandlers();
    Timer1->start();
}

void frmSequentialDepthmaps::BindHandlers()
{
    Canvas1->picture = [this] { return pSource; };
    Canvas2->picture = [this] { return pDepth; };
    Canvas3->picture = [this] { return pImage; };
    Canvas1->mark = Canvas2->mark = [] { return pRedX(); };
    Canvas3->mark = [this] { return GotDestFolder ? pGreenCheck() : pRedX(); };
    // A disabled button ignores the push: no picker runs during a run.
    Canvas1->pressed = [this] { PushButton1->click(); };
    Canvas2->pressed = [this] { PushButton5->click(); };
    Canvas3->pressed = [this] { PushButton2->click(); };
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(PushButton5, &QPushButton::clicked, this, [this] { PushButton5_Action(); });
    connect(Slider1, &QSlider::valueChanged, this, [this] { Slider1_ValueChanged(); });
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    connect(PushButton3, &QPushButton::clicked, this, [this] { PushButton3_Action(); });
    connect(PushButton4, &QPushButton::clicked, this, [this] { PushButton4_Action(); });
    connect(Timer1, &QTimer::timeout, this, [this] { setMenuBar(menuBar()); });
    // A main window has no default or cancel button of its own: Return and Escape press them here.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)})
        connect(new QShortcut(key, this), &QShortcut::activated, PushButton3, &QPushButton::click);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, PushButton4, &QPushButton::click);
}

void frmSequentialDepthmaps::forgetWindow()
{
    SingleWindow<class frmSequentialDepthmaps>::forget(this);
}

void frmSequentialDepthmaps::closeEvent(QCloseEvent *event)
{
    // The run still works with this window: it is deleted once the run has returned.
    if (myRunning)
        setAttribute(Qt::WA_DeleteOnClose, false);
    WorkWindow::closeEvent(event);
}

void frmSequentialDepthmaps::Event_Close()
{
    HitCancel = true;
    myClosed = true;
    WorkWindow::Event_Close();
}

void frmSequentialDepthmaps::PickSourceFolder(QString &folder, Picture &preview, const QString &prompt)
{
    if (myRunning)
        return;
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

void frmSequentialDepthmaps::PushButton1_Action()
{
    PickSourceFolder(lsf, pSource, QStringLiteral("Locate the Left Images Source Folder."));
}

void frmSequentialDepthmaps::PushButton5_Action()
{
    PickSourceFolder(rsf, pDepth, QStringLiteral("Locate the Right Images Source Folder."));
}

void frmSequentialDepthmaps::Slider1_ValueChanged()
{
    StaticText3->setText(QString::number(Slider1->value()));
}

void frmSequentialDepthmaps::PushButton2_Action()
{
    if (myRunning)
        return;
    df = Ui().chooseFolder(this, QStringLiteral("Locate the Destination Folder."), BatchFolderStart());
    if (df.isEmpty())
        return;
    GotDestFolder = true;
    Canvas3->update();
}

void frmSequentialDepthmaps::UpdateProgress(int value)
{
    if (!pSource.isNull())
        Canvas1->update();
    if (!pDepth.isNull())
        Canvas2->update();
    if (!pImage.isNull())
        Canvas3->update();
    ProgressBar1->setValue(std::min(value, ProgressBar1->maximum()));
}
