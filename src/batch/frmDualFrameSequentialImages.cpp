#include "frmDualFrameSequentialImages.h"

#include "BatchPreviewCanvas.h"
#include "DualBatchRun.h"
#include "mbDualSequential.h"

#include "app/Module1.h"
#include "app_ui/SingleWindow.h"

#include <QComboBox>
#include <QMenuBar>
#include <QPushButton>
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
    BindBatchControls();
    // A disabled button ignores the push: no picker runs for a mode without a right folder.
    Canvas2->pressed = [this] { PushButton5->click(); };
    connect(PushButton5, &QPushButton::clicked, this, [this] { PushButton5_Action(); });
    connect(PopupMenu2, &QComboBox::currentIndexChanged, this, [this] { PopupMenu2_Change(); });
}

void frmDualFrameSequentialImages::forgetWindow()
{
    SingleWindow<class frmDualFrameSequentialImages>::forget(this);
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
