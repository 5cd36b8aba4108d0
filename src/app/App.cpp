/*
 * Starts the program, routes its events and ends it. Open loads the preference file before
 * Initialize, which needs it to read the stored page setup, and shows the launcher last. Quit
 * closes the visible work windows one by one, and a refusal by one of them calls the whole quit
 * off; gQuitting is true only while that runs, and IsQuitting reports it.
 */
#include "App.h"

#include "ErrorReport.h"
#include "Exceptions.h"
#include "Module1.h"
#include "PreferenceLocation.h"
#include "ShippedPictures.h"
#include "WorkWindow.h"
#include "frmMain.h"
#include "iniClass.h"
#include "picture/PictureFile.h"
#include "picture/PrinterSetup.h"

#include <QFileInfo>
#include <QPointer>

namespace {

bool gQuitting = false;

} // namespace

const QString App::ShortVersion = QStringLiteral("3.0.4");
const QString App::LongVersion = QStringLiteral("Quendrel 3.0.4, copyright the Quendrel developers.");

App::App(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Quendrel"));
    setApplicationVersion(ShortVersion);
    setDesktopFileName(QStringLiteral("quendrel"));
    AllowLargePictures();
}

// The function hides the class of the same name, so the type has to be written with the class
// keyword. The result is null while no App instance exists.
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
}

void App::SetupINI()
{
    Module1::myINI = MakePreferenceFile();
}

void App::Initialize()
{
    if (!Module1::myINI)
        throw NilObjectException(QStringLiteral("The preference file is not set up."));
    QString value;
    // The setup text is stored as base64. With nothing stored, myPrinterSetup is left as it was.
    if (Module1::myINI->GetPreference(QStringLiteral("PageSetup"), QStringLiteral("Settings"), value) > 0) {
        auto setup = std::make_shared<PrinterSetup>();
        setup->setSetupString(QString::fromLatin1(QByteArray::fromBase64(value.toLatin1())));
        Module1::myPrinterSetup = setup;
    }
    Module1::pConvertError = MakeConvertErrorPicture();
}

void App::OpenDocument(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    if (name.right(4).toUpper() != QLatin1String(".MPO") || !Module1::MainFormIsOpen)
        return;
    Module1::gFolderItem = path;
    frmMain()->OpenDualImagesForm();
}

bool App::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        ShowErrorReport(error);
    } catch (...) {
        ShowErrorReport(RuntimeException(QStringLiteral("Unknown error")));
    }
    // An exception must not unwind through Qt's event loop, so it ends here and the event counts
    // as handled.
    return true;
}

bool App::Quit()
{
    gQuitting = true;
    // Closing a window may delete others, so the list is made beforehand and its QPointers turn
    // null for windows already gone.
    QList<QPointer<WorkWindow>> windows;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<WorkWindow *>(widget); window && window->isVisible())
            windows << window;
    for (const QPointer<WorkWindow> &window : windows) {
        // If the second of three windows refuses, the first stays closed, and the third and the
        // launcher are left open.
        if (window && !window->close()) {
            gQuitting = false;
            return false;
        }
    }
    if (class frmMain *launcher = frmMainIfOpen())
        launcher->close();
    gQuitting = false;
    QCoreApplication::quit();
    return true;
}

bool App::IsQuitting()
{
    return gQuitting;
}
