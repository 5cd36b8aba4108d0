/*
 * Sets up the window that converts pictures in pairs and answers its folder and mode choices. Menu
 * commands click the window's own buttons, so a command and a button take one path. The mode is
 * read from sourceMenu whenever it is needed and decides the prompt, the captions and whether a
 * right folder can be picked.
 */
#include "frmDualFrameSequentialImages.h"

#include "BatchPreviewCanvas.h"
#include "DualBatchRun.h"
#include "app_ui/ReportingErrors.h"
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

// The function hides the class of the same name, so the type must be written with the word class,
// here and in the factory.
class frmDualFrameSequentialImages *frmDualFrameSequentialImages()
{
    return SingleWindow<class frmDualFrameSequentialImages>::get(
        [] { return new class frmDualFrameSequentialImages(); });
}

// CreateControls must precede BindHandlers, which connects to the pointers it fills; the menu can
// come first because its commands read them only when called.
frmDualFrameSequentialImages::frmDualFrameSequentialImages()
{
    setWindowTitle(QStringLiteral("Batch - Dual Images"));
    mbDualSequential(menuBar(), {[this] { sourceFolderButton->click(); }, [this] { rightFolderButton->click(); },
                                 [this] { destinationFolderButton->click(); }, [this] { close(); },
                                 [] { Module1::OpenThisHelpFile(kHelpPage); }});
    SetContentSize(QSize(808, 420), false);
    CreateControls();
    BindHandlers();
    menuBarTimer->start();
}

void frmDualFrameSequentialImages::BindHandlers()
{
    BindBatchControls();
    // A disabled button ignores the push: no picker runs for a mode without a right folder.
    secondSourceCanvas->pressed = [this] { rightFolderButton->click(); };
    connect(rightFolderButton, &QPushButton::clicked, this, Reporting([this] { OnRightFolderClicked(); }));
    connect(sourceMenu, &QComboBox::currentIndexChanged, this, Reporting([this] { OnSourceModeChanged(); }));
}

void frmDualFrameSequentialImages::forgetWindow()
{
    SingleWindow<class frmDualFrameSequentialImages>::forget(this);
}

void frmDualFrameSequentialImages::OnSourceFolderClicked()
{
    static const QString prompts[] = {QStringLiteral("Locate the Left Images Source Folder."),
                                      QStringLiteral("Locate the .MPO Source Folder."),
                                      QStringLiteral("Locate the Side-By-Side Images Source Folder.")};
    // With nothing selected the index is -1, which the clamp turns into 0. All three modes share
    // leftFolder and pLeft.
    PickSourceFolder(leftFolder, pLeft, prompts[std::clamp(sourceMenu->currentIndex(), 0, 2)]);
}

void frmDualFrameSequentialImages::OnRightFolderClicked()
{
    PickSourceFolder(rightFolder, pRight, QStringLiteral("Locate the Right Images Source Folder."));
}

// Changes captions and button states only: folders and previews picked under the former mode stay.
void frmDualFrameSequentialImages::OnSourceModeChanged()
{
    static const QString captions[] = {QStringLiteral("Left Image Folder"), QStringLiteral(".MPO Folder"),
                                       QStringLiteral("SBS Image Folder")};
    const int mode = std::clamp(sourceMenu->currentIndex(), 0, 2);
    sourceFolderButton->setText(captions[mode]);
    sourceFolderButton->setEnabled(true);
    rightFolderButton->setText(QStringLiteral("Right Image Folder"));
    rightFolderButton->setEnabled(mode == int(DualSource::DualFolders));
}
