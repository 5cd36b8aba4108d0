/*
 * Sets up the window that pairs pictures with depth maps and answers its folder and depth choices.
 * Menu commands and a press on the second preview click the matching button, so each choice has
 * one path. The picked folders and previews stay in members, and the depth is read from the
 * slider.
 */
#include "frmSequentialDepthmaps.h"

#include "BatchPreviewCanvas.h"
#include "app_ui/ReportingErrors.h"
#include "mbDualSequential.h"

#include "app/Module1.h"
#include "app_ui/SingleWindow.h"

#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

namespace {

const QString kHelpPage = QStringLiteral("DualSequentialImages.htm");

} // namespace

// The function hides the class of the same name, hence the word class before each use of the type.
class frmSequentialDepthmaps *frmSequentialDepthmaps()
{
    return SingleWindow<class frmSequentialDepthmaps>::get([] { return new class frmSequentialDepthmaps(); });
}

// The controls must exist before BindHandlers connects them.
frmSequentialDepthmaps::frmSequentialDepthmaps()
{
    setWindowTitle(QStringLiteral("Batch - Sequential Depthmaps"));
    // The bar's left-source command chooses the image folder, its right-source command the depth maps.
    mbDualSequential(menuBar(), {[this] { sourceFolderButton->click(); }, [this] { depthFolderButton->click(); },
                                 [this] { destinationFolderButton->click(); }, [this] { close(); },
                                 [] { Module1::OpenThisHelpFile(kHelpPage); }});
    SetContentSize(QSize(808, 438), false);
    CreateControls();
    BindHandlers();
    menuBarTimer->start();
}

void frmSequentialDepthmaps::BindHandlers()
{
    BindBatchControls();
    secondSourceCanvas->pressed = [this] { depthFolderButton->click(); };
    connect(depthFolderButton, &QPushButton::clicked, this, Reporting([this] { OnDepthFolderClicked(); }));
    // Connected after the slider was given its first value, so that value does not reach
    // OnDepthChanged; the layout writes the label's first text itself.
    connect(depthSlider, &QSlider::valueChanged, this, Reporting([this] { OnDepthChanged(); }));
}

void frmSequentialDepthmaps::forgetWindow()
{
    SingleWindow<class frmSequentialDepthmaps>::forget(this);
}

// Stores the folder in imageFolder and its preview in pSource, the first half of each pair.
void frmSequentialDepthmaps::OnSourceFolderClicked()
{
    PickSourceFolder(imageFolder, pSource, QStringLiteral("Locate the Left Images Source Folder."));
}

void frmSequentialDepthmaps::OnDepthFolderClicked()
{
    PickSourceFolder(depthFolder, pDepth, QStringLiteral("Locate the Right Images Source Folder."));
}

void frmSequentialDepthmaps::OnDepthChanged()
{
    depthValueLabel->setText(QString::number(depthSlider->value()));
}
