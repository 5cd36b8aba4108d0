/*
 * Sets up the window for one folder of consecutive frames and finds the first pair to show from
 * it. Choosing a folder clears the old pair, searches the new folder and then either stores the
 * pair with its start position or drops the folder with a message. PictStartIndex and sourceFolder
 * belong together: a refused folder leaves them at 0 and empty.
 */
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
    mbSequentialImages(menuBar(),
                       {[this] { sourceFolderButton->click(); }, [this] { destinationFolderButton->click(); },
                        [this] { close(); }, [] { Module1::OpenThisHelpFile(kHelpPage); }});
    SetContentSize(QSize(788, 344), false);
    CreateControls();
    BindHandlers();
    menuBarTimer->start();
}

void frmSequentialImages::BindHandlers()
{
    BindBatchControls();
    // Both source previews choose the one source folder.
    secondSourceCanvas->pressed = [this] { sourceFolderButton->click(); };
}

void frmSequentialImages::forgetWindow()
{
    SingleWindow<class frmSequentialImages>::forget(this);
}

void frmSequentialImages::OnSourceFolderClicked()
{
    if (myRunning)
        return;
    sourceFolder = Ui().chooseFolder(this, QStringLiteral("Locate the Source Folder."), BatchFolderStart());
    if (sourceFolder.isEmpty())
        return;
    // The old pair goes before the search, so that a refused folder never shows it.
    pLeft = Picture();
    pRight = Picture();
    pImage = Picture();
    // Back to 0, so a refusal below needs only to clear the folder.
    PictStartIndex = 0;
    firstSourceCanvas->update();
    secondSourceCanvas->update();
    resultCanvas->update();
    // The search works on its own copy of the path and returns its findings by value, so it
    // touches no member of the window.
    const SequentialPick pick = WindowWork::Run([folder = sourceFolder] { return PickSequentialFrames(folder); });
    if (pick.startIndex == 0) {
        sourceFolder.clear();
        Module1::ShowMessageBox(pick.message, pick.icon);
        return;
    }
    // If item 1 does not load but items 2 and 3 do, this is 2: pLeft shows item 2, pRight item 3,
    // and a run from here starts its passes at item 3.
    PictStartIndex = pick.startIndex;
    pLeft = pick.left;
    pRight = pick.right;
    UpdateProgress(0);
}

// Events let in here can bring a click in the middle of a run, which OnSourceFolderClicked turns
// away by checking myRunning.
void frmSequentialImages::UpdateProgress(int value)
{
    BatchWindow::UpdateProgress(value);
    Module1::DoEvents(100);
}
