/*
 * Drives the program's shell from outside: start-up, the launcher, the work windows it opens,
 * quitting, opened documents, error reports and the stored page setup. Before each test the
 * globals are reset, scripted UI services are installed and the application is opened, which shows
 * the launcher; afterwards the script is checked and the windows are closed. Opening a work window
 * closes the launcher and closing that window brings it back, so tests look windows up anew
 * instead of keeping pointers. Settle() has to run between an action and its check wherever no
 * event loop is running.
 */
#include "app/App.h"
#include "app/Exceptions.h"
#include "app/Module1.h"
#include "app/WorkWindow.h"
#include "app/frmAbout.h"
#include "app/frmMain.h"
#include "app/iniClass.h"
#include "picture/PrinterSetup.h"
#include "app/SingleWindow.h"
#include "batch/frmDualFrameSequentialImages.h"
#include "depth_map/frmDepthmapAnaglyph.h"
#include "stereo_pair/frmDualImages.h"
#include "support/ScriptedUiServices.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QPrinter>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {

/// A work window that holds unsaved work and refuses every close.
class RefusingWindow : public WorkWindow
{
public:
    RefusingWindow() { setWindowTitle(QStringLiteral("Refusing")); }
    // Counts the close requests, so that a test can tell one question from several.
    int asked = 0;

protected:
    bool Event_CancelClose(bool appQuitting) override
    {
        // The base class still does its part, but its answer is dropped: returning true is what
        // refuses the close.
        WorkWindow::Event_CancelClose(appQuitting);
        ++asked;
        return true;
    }
    // Does nothing; closeEverything() finds this window among the top-level widgets and deletes
    // it.
    void forgetWindow() override {}
};

// processEvents() leaves DeferredDelete events alone, so objects passed to deleteLater() would
// live on without the explicit send. Deletions go first, so that events they cause are handled in
// the same call.
void Settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

class ShellTest : public QObject
{
    Q_OBJECT

private:
    ScriptedUiServices *ui = nullptr;

    void closeEverything()
    {
        // Whatever a window asks on its way out is answered "discard"; a work window that closes
        // brings the launcher back, so go round until nothing is left.
        ScriptedUiServices::Install()->lenient = true;
        // One round may close a work window and the next the launcher it brought back. The fixed
        // count also ends the loop when something stays open.
        for (int round = 0; round < 3; ++round) {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                // close() would be refused every time, so this window is deleted directly.
                if (auto *refusing = dynamic_cast<RefusingWindow *>(widget))
                    delete refusing;
                else if (widget->isVisible())
                    widget->close();
            }
            Settle();
        }
    }

private slots:
    // Qt Test calls this before each test function and each data row. The globals go first because
    // the quit tests end with gAppIsQuitting set, and the services are in place before Open() so
    // that start-up already meets them.
    void init()
    {
        Module1::ResetGlobals();
        ui = ScriptedUiServices::Install();
        App()->Open();
        QVERIFY(frmMainIfOpen());
    }

    void cleanup()
    {
        // Has to be asked before closeEverything(), which installs lenient services.
        QVERIFY2(ui->done(), qPrintable(ui->report()));
        closeEverything();
    }

    void startUpShowsTheLauncherWithItsTabsAndButtons()
    {
        // The word "class" is needed because a function frmMain() hides the class of the same
        // name.
        class frmMain *launcher = frmMainIfOpen();
        QCOMPARE(launcher->windowTitle(), QStringLiteral("Quendrel"));
        QVERIFY(Module1::MainFormIsOpen);
        QVERIFY(Module1::myINI);
        QVERIFY(!Module1::pConvertError.isNull());
        QVERIFY(!Module1::myPrinterSetup);
        QCOMPARE(launcher->TabPanel1->count(), 2);
        QCOMPARE(launcher->TabPanel1->tabText(0), QStringLiteral("Single"));
        QCOMPARE(launcher->TabPanel1->tabText(1), QStringLiteral("Batch"));
        QCOMPARE(launcher->TabPanel1->currentIndex(), 0);
        QCOMPARE(launcher->centralWidget()->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly).size(), 7);
        QCOMPARE(launcher->centralWidget()->size(), QSize(584, 305));
        // BevelButton4 belongs to the Batch tab and becomes visible only when that tab is chosen.
        QVERIFY(launcher->BevelButton2->isVisible());
        QVERIFY(!launcher->BevelButton4->isVisible());
        QCOMPARE(launcher->BevelButton2->text(), QStringLiteral("Dual Images"));
    }

    // Runs the real event loop, so that closing the last window would end it (exec gives 0 then).
    void aButtonOpensItsWindowAndClosingItBringsTheLauncherBack()
    {
        // The checks inside the timers only set flags: a failing QVERIFY there would leave just
        // the lambda, skip exit(7) and keep the loop running.
        bool windowOpenedAlone = false;
        bool launcherBack = false;
        QTimer::singleShot(0, [] { frmMainIfOpen()->BevelButton5->click(); });
        QTimer::singleShot(50, [&] {
            windowOpenedAlone = !frmMainIfOpen() && !Module1::MainFormIsOpen &&
                                SingleWindow<class frmDepthmapAnaglyph>::current();
            // Closes only a window that is there, so a failed opening shows up as a failed check
            // at the end and not as a crash.
            if (auto *window = SingleWindow<class frmDepthmapAnaglyph>::current())
                window->close();
        });
        QTimer::singleShot(100, [&] {
            launcherBack = frmMainIfOpen() && Module1::MainFormIsOpen &&
                           !SingleWindow<class frmDepthmapAnaglyph>::current();
            // 7 tells this deliberate end from the 0 that exec() returns when the last window
            // closes.
            QCoreApplication::exit(7);
        });
        QCOMPARE(QCoreApplication::exec(), 7);
        QVERIFY(windowOpenedAlone);
        QVERIFY(launcherBack);
    }

    void theLauncherRemembersItsLastTab()
    {
        frmMainIfOpen()->TabPanel1->setCurrentIndex(1);
        QVERIFY(frmMainIfOpen()->BevelButton4->isVisible());
        frmMainIfOpen()->BevelButton4->click();
        Settle();
        class frmDualFrameSequentialImages *batch = SingleWindow<class frmDualFrameSequentialImages>::current();
        QVERIFY(batch);
        QCOMPARE(batch->windowTitle(), QStringLiteral("Batch - Dual Images"));
        CloseByMenu(batch);
        Settle();
        QVERIFY(frmMainIfOpen());
        // A launcher starts on tab 0, so 1 here means that the choice outlived the window it was
        // made in.
        QCOMPARE(frmMainIfOpen()->TabPanel1->currentIndex(), 1);
    }

    void closingTheLauncherAloneEndsTheProgram()
    {
        QTimer::singleShot(0, [] { frmMainIfOpen()->close(); });
        // A fallback: if closing the launcher does not end the loop, it ends after five seconds
        // with 7 and the comparison fails instead of hanging.
        QTimer::singleShot(5000, [] { QCoreApplication::exit(7); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!Module1::MainFormIsOpen);
    }

    void aQuitThatAWorkWindowRefusesKeepsEverythingOpen()
    {
        auto *refusing = new RefusingWindow;
        refusing->show();
        QVERIFY(!App::Quit());
        QVERIFY(refusing->isVisible());
        QCOMPARE(refusing->asked, 1);
        QVERIFY(frmMainIfOpen());
        // The flag stays set even though the quit was refused.
        QVERIFY(Module1::gAppIsQuitting);
    }

    void aQuitClosesTheWorkWindowsWithoutBringingTheLauncherBack()
    {
        frmMainIfOpen()->BevelButton1->click();
        Settle();
        QVERIFY(!frmMainIfOpen());
        QVERIFY(App::Quit());
        Settle();
        // An ordinary close of a work window would have brought the launcher back by now.
        QVERIFY(!frmMainIfOpen());
        QVERIFY(Module1::gAppIsQuitting);
        for (QWidget *widget : QApplication::topLevelWidgets())
            QVERIFY2(!widget->isVisible(), qPrintable(widget->windowTitle()));
    }

    // Supplies ten rows, five names for each launcher state. Only the last ending counts, in any
    // letter case: ".mpo" alone qualifies, "mpo" lacks the point and "a.mpo.jpg" ends in .jpg.
    // With the launcher closed, no row expects a window.
    void documentsReachTheStereoPairWindowOnlyAsMpoAndOnlyWhileTheLauncherIsOpen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("launcherOpen");
        QTest::addColumn<bool>("opens");
        for (bool open : {true, false}) {
            const char *state = open ? "launcher open" : "launcher closed";
            QTest::addRow("%s: .mpo", state) << ".mpo" << open << open;
            QTest::addRow("%s: .MpO", state) << "pair.MpO" << open << open;
            QTest::addRow("%s: .jpg", state) << "pair.jpg" << open << false;
            QTest::addRow("%s: mpo", state) << "mpo" << open << false;
            QTest::addRow("%s: a.mpo.jpg", state) << "a.mpo.jpg" << open << false;
        }
    }

    void documentsReachTheStereoPairWindowOnlyAsMpoAndOnlyWhileTheLauncherIsOpen()
    {
        QFETCH(QString, name);
        QFETCH(bool, launcherOpen);
        QFETCH(bool, opens);
        if (!launcherOpen) {
            // Opening another work window is what closes the launcher here.
            frmMainIfOpen()->BevelButton5->click();
            Settle();
        }
        // The name decides; the file itself is the real camera file, so that the window may read it.
        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        QVERIFY(QFile::copy(TestDataPath(QStringLiteral("mpo/sugarshack.mpo")), path));
        App()->OpenDocument(path);
        Settle();
        QCOMPARE(frmDualImagesIfOpen() != nullptr, opens);
        // Holds for every row: neither a delivered nor a refused document may stay behind for a
        // window opened later.
        QVERIFY(Module1::gFolderItem.isEmpty());
        if (opens) {
            QVERIFY(!frmMainIfOpen());
            QVERIFY(frmDualImagesIfOpen()->windowTitle().startsWith(QStringLiteral("Dual Images - ") + name));
        }
    }

    void aDocumentGoesAtOnceToAStereoPairWindowThatIsAlreadyOpen()
    {
        frmMainIfOpen()->BevelButton2->click();
        Settle();
        QVERIFY(frmDualImagesIfOpen());
        // BevelButton2 closed the launcher, and documents are accepted only while it is open, so
        // it is shown again beside the stereo pair window.
        frmMain()->Show();
        App()->OpenDocument(TestDataPath(QStringLiteral("mpo/frozenpond.mpo")));
        Settle();
        QVERIFY(Module1::gFolderItem.isEmpty());
        QVERIFY(frmDualImagesIfOpen()->windowTitle().contains(QStringLiteral("frozenpond.mpo")));
        QVERIFY(!frmMainIfOpen());
    }

    void anExceptionInAHandlerReachesTheReportAndTheProgramGoesOn()
    {
        QString report;
        QString title;
        // Set up before the throw, because the report is modal and would otherwise block the test.
        // The handler reads the dialog and its return value answers it.
        ui->expectModal([&](QDialog &dialog) {
            title = dialog.windowTitle();
            if (auto *text = dialog.findChild<QPlainTextEdit *>())
                report = text->toPlainText();
            return 0;
        });
        bool after = false;
        QTimer::singleShot(0, [] { throw OutOfBoundsException(QStringLiteral("test")); });
        // Stands for the rest of the program: it can run only if the event loop survives the
        // exception thrown above.
        QTimer::singleShot(0, [&after] { after = true; });
        QTRY_VERIFY(after);
        QCOMPARE(title, QStringLiteral("Error Message"));
        QVERIFY2(report.startsWith(QStringLiteral("Error: Out of Bounds\n")), qPrintable(report));
        QVERIFY(report.endsWith(QStringLiteral("***")));
        QVERIFY(frmMainIfOpen());
    }

    void helpAndAboutOpenFromTheLauncherMenu()
    {
        ui->expectOpenUrl();
        MenuAction(frmMainIfOpen(), "mnuHelp")->trigger();
        QCOMPARE(ui->urls.size(), 1);
        QVERIFY(ui->urls.first().isLocalFile());
        // Letter case is ignored because the help lookup returns the name as it is spelled on
        // disk.
        QVERIFY(QFileInfo(ui->urls.first().toLocalFile()).fileName().compare("index.html", Qt::CaseInsensitive) == 0);

        QString version;
        ui->expectModal([&](QDialog &dialog) {
            // The cast is unchecked and relies on the About dialog being the next modal one.
            version = static_cast<frmAbout &>(dialog).StaticText2->text();
            return 0;
        });
        MenuAction(frmMainIfOpen(), "mnuAbout")->trigger();
        QCOMPARE(version, QStringLiteral("3.0.4"));
        QCOMPARE(frmMainIfOpen()->TabPanel1->currentIndex(), 0);
    }

    void theAboutLinkOpensItsOwnTextOnRelease()
    {
        frmAbout about;
        about.show();
        ui->expectOpenUrl();
        QTest::mouseClick(about.StaticText5, Qt::LeftButton);
        QCOMPARE(ui->urls.size(), 1);
        QCOMPARE(ui->urls.first().toString(QUrl::RemoveScheme).mid(2), about.StaticText5->text());
    }

    void aStoredPageSetupIsRestoredAtStartUpAndAnUnreadableOneLeavesTheDefault()
    {
        QPrinter printer;
        // A5 landscape differs from a printer's usual defaults, so a restored setup cannot be
        // mistaken for an untouched one.
        printer.setPageSize(QPageSize(QPageSize::A5));
        printer.setPageOrientation(QPageLayout::Landscape);
        PrinterSetup stored;
        stored.TakeFrom(printer);
        QVERIFY(stored.pageLayout());
        const QString text = stored.SetupString();
        // Base64 keeps the whole setup text on one line, as a preference value needs.
        Module1::myINI->SetPreference(QStringLiteral("PageSetup"), QStringLiteral("Settings"),
                                      QString::fromLatin1(text.toLatin1().toBase64()));
        // Emptied so that only Initialize() can fill it again from the preference file.
        Module1::myPrinterSetup.reset();
        App()->Initialize();
        QVERIFY(Module1::myPrinterSetup);
        QCOMPARE(Module1::myPrinterSetup->SetupString(), text);

        Module1::myINI->SetPreference(QStringLiteral("PageSetup"), QStringLiteral("Settings"),
                                      QStringLiteral("bm90IGEgcGFnZSBzZXR1cA=="));
        // The setup restored above is still in place, so this call also has to replace it: the
        // object exists afterwards, but without a page layout.
        App()->Initialize();
        QVERIFY(Module1::myPrinterSetup);
        QVERIFY(!Module1::myPrinterSetup->pageLayout());
        // Without this the stored setup would reach later tests, and the start-up test expects
        // none.
        QVERIFY(QFile::remove(Module1::myINI->iniFileName));
    }

private:
    // Finds the action by its object name, not its visible text, at any depth below the menu bar.
    static QAction *MenuAction(QMainWindow *window, const char *name)
    {
        auto *action = window->menuBar()->findChild<QAction *>(QLatin1String(name));
        Q_ASSERT(action);
        return action;
    }

    // Takes the user's way through the menu instead of calling close() on the window.
    static void CloseByMenu(QMainWindow *window) { MenuAction(window, "mnuClose")->trigger(); }
};

QUENDREL_TEST_MAIN_WITH(ShellTest, App)
#include "shell_qtest.moc"
