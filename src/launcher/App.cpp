#include "App.h"

#include "app/Exceptions.h"
#include "app/Module1.h"
#include "app/PreferenceLocation.h"
#include "app/UiServices.h"
#include "app/WindowLinks.h"
#include "app/iniClass.h"
#include "app_ui/QtUiServices.h"
#include "app_ui/ReportingErrors.h"
#include "app_ui/WindowWork.h"
#include "app_ui/WorkWindow.h"
#include "depth_map/frmDepthmapAnaglyph.h"
#include "frmMain.h"
#include "picture/DialogFileTypes.h"
#include "picture/PrinterSetup.h"
#include "picture/ShippedPictures.h"

const QString App::ShortVersion = QStringLiteral(QUENDREL_VERSION);
const QString App::LongVersion = QStringLiteral("Quendrel " QUENDREL_VERSION ", copyright the Quendrel developers.");

App::App(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Quendrel"));
    setApplicationVersion(ShortVersion);
    setDesktopFileName(QStringLiteral("quendrel"));
    SetUiServices(std::make_unique<QtUiServices>());
    // Only the top of the program knows the launcher: a work window that closes outside a quit
    // brings it back through this.
    WorkWindow::SetAfterClose([] { frmMain()->Show(); });
    WindowLinks::SetDepthmapHandOver([](const Picture &depth, const Picture &picture, const QString &name) {
        frmDepthmapAnaglyph()->SetupFromSingleImage(depth, picture, name);
    });
}

class App *App()
{
    return qobject_cast<class App *>(QCoreApplication::instance());
}

void App::Open()
{
    setQuitOnLastWindowClosed(true);
    SetupINI();
    Initialize();
    frmMain()->Show();
    // Told over the open launcher: a message closed while it is the only window would end the program.
    ReportUnreadablePreferences();
}

void App::SetupINI()
{
    Module1::myINI = MakePreferenceFile();
}

void App::ReportUnreadablePreferences()
{
    if (!Module1::myINI)
        return;
    const QString reason = Module1::myINI->CheckReadable();
    if (reason.isEmpty())
        return;
    Module1::ShowMessageBox(QStringLiteral("The preferences could not be read from %1: %2. Quendrel starts with its "
                                           "initial settings and leaves that file as it is.")
                                .arg(Module1::myINI->iniFileName, reason),
                            1);
}

void App::Initialize()
{
    if (!Module1::myINI)
        throw NilObjectException(QStringLiteral("The preference file is not set up."));
    QString value;
    if (Module1::myINI->GetPreference(QStringLiteral("PageSetup"), QStringLiteral("Settings"), value) > 0) {
        auto setup = std::make_shared<PrinterSetup>();
        setup->setSetupString(QString::fromLatin1(QByteArray::fromBase64(value.toLatin1())));
        Module1::myPrinterSetup = setup;
    }
    Module1::pConvertError = MakeConvertErrorPicture();
}

void App::OpenDocument(const QString &path)
{
    if (!FileTypes1::IsMPOName(path) || !Module1::MainFormIsOpen)
        return;
    Module1::gFolderItem = path;
    frmMain()->OpenDualImagesForm();
}

bool App::notify(QObject *receiver, QEvent *event)
{
    // The last net: every entry from Qt into our code reports its own errors, so nothing should come
    // here, through Qt's frames.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportCaughtError();
    }
    return true;
}

bool App::Quit()
{
    // A quit asked for while a window's work runs (a save among them) waits for its end.
    if (WindowWork::IsRunning()) {
        WindowWork::AfterWork(QCoreApplication::instance(), [] { Quit(); });
        return false;
    }
    // The launcher stays out of the round: closing it first would end the program under a window
    // that still asks its question.
    if (!WorkWindow::CloseAllForQuit())
        return false;
    if (class frmMain *launcher = frmMainIfOpen())
        launcher->close();
    QCoreApplication::quit();
    return true;
}
