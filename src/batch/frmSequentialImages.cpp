#include "frmSequentialImages.h"

#include "BatchFolder.h"
#include "BatchPreviewCanvas.h"
#include "SequentialBatchRun.h"
#include "mbSequentialImages.h"

#include "app/Module1.h"
#include "app/UiServices.h"
#include "app_ui/SingleWindow.h"
#include "app_ui/WindowWork.h"

#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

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
    mbSequentialImages(menuBar(), {[this] { PushButton1->click(); }, [this] { PushButton2->click(); },
                                   [this] { close(); }, [] { Module1::OpenThisHelpFile(kHelpPage); }});
    SetContentSize(QSize(788, 344), false);
    CreateControls();
    BindHandlers();
    Timer1->start();
}

void frmSequentialImages::BindHandlers()
{
    BindBatchControls();
    // Both source previews choose the one source folder.
    Canvas2->pressed = [this] { PushButton1->click(); };
}

void frmSequentialImages::forgetWindow()
{
    SingleWindow<class frmSequentialImages>::forget(this);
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
    const SequentialPick pick = WindowWork::Run([folder = sf] { return PickSequentialFrames(folder); });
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

void frmSequentialImages::UpdateProgress(int value)
{
    BatchWindow::UpdateProgress(value);
    Module1::DoEvents(100);
}
