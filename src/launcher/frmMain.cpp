/*
 * Runs the launcher as a single shared window that gives way to the work window it opens. A button
 * handler hands an accessor to OpenWorkWindow, which shows that window and then closes the
 * launcher. Closing makes SingleWindow forget the instance, so the next frmMain() builds a fresh
 * one, and the last tab and the open flag survive in Module1.
 */
#include "frmMain.h"

#include "App.h"
#include "BevelButton.h"
#include "app/Module1.h"
#include "app/UiServices.h"
#include "app_ui/ReportingErrors.h"
#include "app_ui/SingleWindow.h"
#include "frmAbout.h"

#include "batch/frmDualFrameSequentialImages.h"
#include "batch/frmSequentialDepthmaps.h"
#include "batch/frmSequentialImages.h"
#include "depth_map/frmDepthmapAnaglyph.h"
#include "holmes_card/frmHolmesCard.h"
#include "single_image/frmSingleImage.h"
#include "stereo_pair/frmDualImages.h"

#include <QCloseEvent>
#include <QTabWidget>

class frmMain *frmMain()
{
    return SingleWindow<class frmMain>::get([] { return new class frmMain(); });
}

class frmMain *frmMainIfOpen()
{
    return SingleWindow<class frmMain>::current();
}

frmMain::frmMain()
{
    // The controls come first, because restoring the tab uses toolTabs and all the buttons.
    BuildControls();
    OnToolTabsOpen();
    Event_Open();
}

frmMain::~frmMain()
{
    // closeEvent forgets the launcher too; this call covers one destroyed without being closed.
    SingleWindow<class frmMain>::forget(this);
}

namespace {

// A minimised window is brought back too: the launcher closes right after showing a work window, and a
// work window that stayed minimised would leave the user with nothing on the screen.
void BringToFront(QWidget *window)
{
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void frmMain::Show()
{
    BringToFront(this);
}

void frmMain::OnToolTabsOpen()
{
    toolTabs->setCurrentIndex(Module1::LastMainFormTab);
    // Called directly because currentChanged is not sent when the tab stays the same: with a
    // stored tab of 0 the widget already stands at 0. The widget's own index is read back since it
    // ignores a stored index that is out of range.
    ShowTabButtons(toolTabs->currentIndex());
}

void frmMain::OnToolTabsChange(int index)
{
    Module1::LastMainFormTab = index;
    ShowTabButtons(index);
}

void frmMain::ShowTabButtons(int index)
{
    // The buttons are siblings of the tab widget, not children of its pages, so a tab change does
    // not hide them by itself.
    for (BevelButton *button : {singleImageButton, singleDepthmapButton, dualImagesButton, holmesCardButton})
        button->setVisible(index == 0);
    for (BevelButton *button : {sequentialImagesButton, dualSequentialButton, sequentialDepthmapsButton})
        button->setVisible(index == 1);
}

template <class Accessor> void frmMain::OpenWorkWindow(Accessor accessor)
{
    // If building the window throws, close() is not reached and the launcher stays open.
    BringToFront(accessor());
    close();
}

void frmMain::OnSingleImageClicked()
{
    OpenWorkWindow([] { return frmSingleImage(); });
}

void frmMain::OnDualImagesClicked()
{
    OpenWorkWindow([] { return frmDualImages(); });
}

void frmMain::OnSequentialImagesClicked()
{
    OpenWorkWindow([] { return frmSequentialImages(); });
}

void frmMain::OnDualSequentialClicked()
{
    OpenWorkWindow([] { return frmDualFrameSequentialImages(); });
}

void frmMain::OnSingleDepthmapClicked()
{
    OpenWorkWindow([] { return frmDepthmapAnaglyph(); });
}

void frmMain::OnHolmesCardClicked()
{
    OpenWorkWindow([] { return frmHolmesCard(); });
}

void frmMain::OnSequentialDepthmapsClicked()
{
    OpenWorkWindow([] { return frmSequentialDepthmaps(); });
}

void frmMain::OpenDualImagesForm()
{
    // A stereo-pair window that is open already takes the document at once (after its save question),
    // rather than leaving it to surprise whichever stereo-pair window is built next.
    const bool wasOpen = frmDualImagesIfOpen() != nullptr;
    class frmDualImages *window = frmDualImages();
    // wasOpen had to be read before frmDualImages(), which builds a window when none is open and
    // would make the answer true every time.
    if (wasOpen)
        window->OpenHandedDocument();
    OpenWorkWindow([window] { return window; });
}

void frmMain::Event_Open()
{
    // App::OpenDocument takes a document only while this flag is set.
    Module1::MainFormIsOpen = true;
}

void frmMain::Event_Close()
{
    Module1::MainFormIsOpen = false;
}

void frmMain::closeEvent(QCloseEvent *event)
try {
    event->accept();
    // Forgotten at the close rather than at destruction, so a call to frmMain() in between does
    // not get the closing window back.
    SingleWindow<class frmMain>::forget(this);
    Event_Close();
} catch (...) {
    ReportCaughtError();
}

bool frmMain::_mnuAbout_Action()
{
    // Lives on the stack, so the dialog and its children are gone when this method returns.
    frmAbout dialog(this);
    Ui().showModal(dialog);
    return false;
}

bool frmMain::_mnuHelp_Action()
{
    Module1::OpenThisHelpFile(QStringLiteral("Index.html"));
    return false;
}
