/*
 * Drives the application the way a user would: it clicks launcher buttons and menu items, hands
 * over documents and quits, then looks at which windows are open and what the user was told. Qt
 * Test calls init before and cleanup after each test function, so a test begins with the launcher
 * open. Messages, modal dialogs and opened addresses go to scripted services, which a test
 * prepares with an expect call before the action. The tests also read the state the windows share
 * through Module1, such as MainFormIsOpen and gAppIsQuitting.
 */
#include "app/Exceptions.h"
#include "app/Module1.h"
#include "app/WindowLinks.h"
#include "app/WorkPool.h"
#include "app/iniClass.h"
#include "app_ui/SingleWindow.h"
#include "app_ui/WindowWork.h"
#include "app_ui/WorkWindow.h"
#include "batch/frmDualFrameSequentialImages.h"
#include "batch/frmSequentialDepthmaps.h"
#include "batch/frmSequentialImages.h"
#include "depth_map/frmDepthmapAnaglyph.h"
#include "holmes_card/frmHolmesCard.h"
#include "launcher/App.h"
#include "launcher/BevelButton.h"
#include "launcher/frmAbout.h"
#include "launcher/frmMain.h"
#include "picture/PrinterSetup.h"
#include "picture/ShippedPictures.h"
#include "picture_ui/Printing.h"
#include "single_image/frmSingleImage.h"
#include "stereo_pair/frmDualImages.h"
#include "support/ScriptedUiServices.h"
#include "support/ScriptedUiTest.h"
#include "support/TestEnvironment.h"
#include "support/UnreadableFile.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTabWidget>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>

namespace {

/// A work window that holds unsaved work and refuses to close while `refuse` holds.
class RefusingWindow : public WorkWindow
{
public:
    RefusingWindow() { setWindowTitle(QStringLiteral("Refusing")); }
    // Counts the close requests that reached this window, so a test can tell that a quit asked
    // exactly once.
    int asked = 0;
    bool refuse = true;

protected:
    bool Event_CancelClose(bool appQuitting) override
    {
        // Passes the flag on to the base class and drops its answer, so that refuse alone decides
        // whether the window closes.
        WorkWindow::Event_CancelClose(appQuitting);
        ++asked;
        return refuse;
    }
    // Does nothing: the test creates this window with plain new, and closeEverything deletes an
    // instance that is left over.
    void forgetWindow() override {}
};

} // namespace

class ShellTest : public ScriptedUiTest
{
    Q_OBJECT

private:
    // Brings the program back to no visible windows between tests. Closing a work window in one
    // round can open the launcher, which the next round then closes.
    void closeEverything()
    {
        // Whatever a window asks on its way out is answered "discard"; a work window that closes
        // brings the launcher back, so go round until nothing is left.
        ScriptedUiServices::Install()->lenient = true;
        for (int round = 0; round < 3; ++round) {
            // topLevelWidgets returns a list of its own, so windows that close or open during the
            // loop do not change what is being walked.
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                // A refusing window would turn down close(), so it is deleted instead. The class
                // has no Q_OBJECT macro, hence dynamic_cast and not qobject_cast.
                if (auto *refusing = dynamic_cast<RefusingWindow *>(widget))
                    delete refusing;
                else if (widget->isVisible())
                    widget->close();
            }
            Settle();
        }
    }

private slots:
    // Runs before each test function and again before each data row. The base class sets up first,
    // and only then is the launcher opened.
    void init()
    {
        ScriptedUiTest::init();
        App()->Open();
        QVERIFY(frmMainIfOpen());
    }

    void cleanup()
    {
        // The base cleanup comes first, while the scripted services are still as the test left
        // them; closeEverything makes them lenient afterwards.
        ScriptedUiTest::cleanup();
        closeEverything();
    }

    // Two pictures of different colours go in, so a mix-up of depth and source would show. The
    // window opens by the handover alone and counts as unmodified, although it holds pictures that
    // were never loaded from a file by it.
    void aDepthHandedOverOpensTheDepthmapWindowOnIt()
    {
        Picture depth(8, 6, QImage::Format_RGB32);
        depth.fill(qRgb(90, 90, 90));
        Picture picture(8, 6, QImage::Format_RGB32);
        picture.fill(qRgb(10, 200, 30));
        QVERIFY(!frmDepthmapAnaglyphIfOpen());
        WindowLinks::HandToDepthmapWindow(depth, picture, QStringLiteral("Garden Anaglyph"));
        class frmDepthmapAnaglyph *w = frmDepthmapAnaglyphIfOpen();
        QVERIFY(w);
        QCOMPARE(w->pDepth, depth);
        QCOMPARE(w->pSource, picture);
        QCOMPARE(w->OriginalFilename, QStringLiteral("Garden Anaglyph"));
        QVERIFY(!w->Modified());
    }

    void startUpShowsTheLauncherWithItsTabsAndButtons()
    {
        // The word class is needed here because a function frmMain() exists beside the class and
        // hides its plain name; other windows are declared the same way.
        class frmMain *launcher = frmMainIfOpen();
        QCOMPARE(launcher->windowTitle(), QStringLiteral("Quendrel"));
        QVERIFY(Module1::MainFormIsOpen);
        QVERIFY(Module1::myINI);
        QVERIFY(!Module1::pConvertError.isNull());
        // No page setup is stored at this point, so start-up leaves the pointer empty rather than
        // holding a default setup.
        QVERIFY(!Module1::myPrinterSetup);
        QCOMPARE(launcher->toolTabs->count(), 2);
        QCOMPARE(launcher->toolTabs->tabText(0), QStringLiteral("Single"));
        QCOMPARE(launcher->toolTabs->tabText(1), QStringLiteral("Batch"));
        QCOMPARE(launcher->toolTabs->currentIndex(), 0);
        // The seven tool buttons are direct children of the central widget, not of the tab pages.
        // They share its coordinates and are shown or hidden as the tab changes.
        QCOMPARE(launcher->centralWidget()->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly).size(), 7);
        QCOMPARE(launcher->centralWidget()->size(), QSize(584, 305));
        // Equal minimum and maximum sizes mean that the user cannot resize the window.
        QCOMPARE(launcher->minimumSize(), launcher->maximumSize());
        const Qt::WindowFlags flags = launcher->windowFlags();
        QVERIFY((flags & Qt::WindowCloseButtonHint) && (flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QCOMPARE(launcher->splashCanvas->geometry(), QRect(20, 40, 225, 225));
        QCOMPARE(launcher->toolTabs->geometry(), QRect(263, 18, 301, 269));

        struct MenuItem
        {
            const char *name, *caption, *shortcut;
        };
        // clang-format off
        const MenuItem items[] = {
            {"FileMenu", "&File",          ""},
            {"FileQuit", "&Quit",          "Ctrl+Q"},
            {"HelpMenu", "&Help",          ""},
            {"mnuHelp",  "Open Help",      ""},
            {"mnuAbout", "About Quendrel", ""},
        };
        // clang-format on
        for (const MenuItem &item : items) {
            QAction *action = MenuAction(launcher, item.name);
            QCOMPARE(action->text(), QLatin1String(item.caption));
            // An empty text makes an empty key sequence, so items without a shortcut are checked
            // for having none.
            QCOMPARE(action->shortcut(), QKeySequence(QLatin1String(item.shortcut)));
            QVERIFY(action->isVisible() && action->isEnabled());
        }
        // Flattens the menu bar into one list, each menu followed by its items, so that a moved,
        // added or missing entry fails the comparison.
        QStringList order;
        for (const QAction *menu : launcher->menuBar()->actions()) {
            order << menu->objectName();
            for (const QAction *action : menu->menu()->actions())
                order << action->objectName();
        }
        QCOMPARE(order, (QStringList{"FileMenu", "FileQuit", "HelpMenu", "mnuHelp", "mnuAbout"}));
        QVERIFY(launcher->dualImagesButton->isVisible());
        QVERIFY(!launcher->dualSequentialButton->isVisible());
        QCOMPARE(launcher->dualImagesButton->text(), QStringLiteral("Dual Images"));
    }

    // Runs the real event loop, so that closing the last window would end it (exec gives 0 then).
    void aButtonOpensItsWindowAndClosingItBringsTheLauncherBack()
    {
        // The results are stored here and checked after exec, because a failing QVERIFY inside a
        // lambda would return from the lambda only and leave the loop running.
        bool windowOpenedAlone = false;
        bool launcherBack = false;
        QTimer::singleShot(0, [] { frmMainIfOpen()->singleDepthmapButton->click(); });
        // The delays set the order of the steps: click at 0 ms, look and close at 50 ms, look
        // again and leave at 100 ms.
        QTimer::singleShot(50, [&] {
            windowOpenedAlone =
                !frmMainIfOpen() && !Module1::MainFormIsOpen && SingleWindow<class frmDepthmapAnaglyph>::current();
            if (auto *window = SingleWindow<class frmDepthmapAnaglyph>::current())
                window->close();
        });
        QTimer::singleShot(100, [&] {
            launcherBack =
                frmMainIfOpen() && Module1::MainFormIsOpen && !SingleWindow<class frmDepthmapAnaglyph>::current();
            // The exit code 7 tells this deliberate end from the 0 that exec returns when the last
            // window closes.
            QCoreApplication::exit(7);
        });
        QCOMPARE(QCoreApplication::exec(), 7);
        QVERIFY(windowOpenedAlone);
        QVERIFY(launcherBack);
    }

    void eachToolButtonOpensItsWorkWindow_data()
    {
        // The button number is the one that Button() takes, tab is the page on which it shows, and
        // top is its y position in the launcher. Buttons on a page stand 53 pixels apart: 62, 115,
        // 168, 221.
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("top");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QImage>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("content");
        QTest::addColumn<bool>("isBatch");
        // clang-format off
        QTest::newRow("1") << 1 << 0 <<  62 << "Single Image"                 << pSingleImage()        << "Single Image Anaglyph"        << QSize(832, 700) << false;
        QTest::newRow("5") << 5 << 0 << 115 << "Single Image - Depthmap"      << pSingleDepthmap()     << "Depthmap Anaglyph"            << QSize(783, 663) << false;
        QTest::newRow("2") << 2 << 0 << 168 << "Dual Images"                  << pDualImage()          << "Dual Images"                  << QSize(840, 582) << false;
        QTest::newRow("6") << 6 << 0 << 221 << "Holmes Card"                  << pHolmesImage()        << "Holmes Card"                  << QSize(784, 596) << false;
        QTest::newRow("3") << 3 << 1 <<  62 << "Batch - Sequencial Images"    << pSingleSequencial()   << "Sequential Images"            << QSize(788, 344) << true;
        QTest::newRow("4") << 4 << 1 << 115 << "Batch - Dual Images"          << pDualSequencial()     << "Batch - Dual Images"          << QSize(808, 420) << true;
        QTest::newRow("7") << 7 << 1 << 168 << "Batch - Sequencial Depthmaps" << pSequencialDepthmap() << "Batch - Sequential Depthmaps" << QSize(808, 438) << true;
        // clang-format on
    }

    // The button's place and look, then: it opens its window and closes the launcher; pressed again while
    // that window is open, it only brings the window forward; the window closing brings the launcher back.
    void eachToolButtonOpensItsWorkWindow()
    {
        QFETCH(int, button);
        QFETCH(int, tab);
        QFETCH(int, top);
        QFETCH(QString, caption);
        QFETCH(QImage, icon);
        QFETCH(QString, title);
        QFETCH(QSize, content);
        QFETCH(bool, isBatch);

        // The button is visible only while its tab is current, so the page is chosen before
        // anything is measured.
        frmMainIfOpen()->toolTabs->setCurrentIndex(tab);
        BevelButton *tool = Button(button);
        QVERIFY(tool->isVisible());
        QCOMPARE(tool->geometry(), QRect(278, top, 270, 45));
        QCOMPARE(tool->text(), caption);
        QCOMPARE(tool->focusPolicy(), Qt::NoFocus);
        QVERIFY(!tool->isCheckable());
        // A failing check in this helper returns from the helper only; the test is marked as
        // failed but still runs on.
        CheckIconAndCaptionPlaces(tool, icon);

        tool->click();
        Settle();
        // The launcher gives way to the work window, and the shared flag has to follow, since
        // other code can read it without asking for the window.
        QVERIFY(!frmMainIfOpen());
        QVERIFY(!Module1::MainFormIsOpen);
        QList<QMainWindow *> windows = VisibleWindowsTitled(title);
        QCOMPARE(windows.size(), 1);
        QMainWindow *window = windows.first();
        QCOMPARE(window->centralWidget()->size(), content);
        QVERIFY(window->menuBar());
        // Batch windows have a fixed size and no close button, while the others can be resized and
        // closed from the title bar.
        QCOMPARE(window->minimumSize() == window->maximumSize(), isBatch);
        QCOMPARE(bool(window->windowFlags() & Qt::WindowCloseButtonHint), !isBatch);
        if (isBatch) {
            QVERIFY(window->windowFlags() & Qt::WindowMinimizeButtonHint);
            QCOMPARE(CloseItem(window)->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
        }

        // Minimised first, so that the second click has to restore the window and not merely leave
        // it where it is.
        window->setWindowState(Qt::WindowMinimized);
        frmMain()->Show();
        // Looked up anew, because the earlier pointer belongs to the launcher that closed after
        // the first click.
        Button(button)->click();
        Settle();
        QVERIFY(!frmMainIfOpen());
        // The same object is expected, which shows that the second click did not create another
        // window of that title.
        QCOMPARE(VisibleWindowsTitled(title), QList<QMainWindow *>{window});
        QVERIFY(!window->isMinimized());

        // Without a close button, a batch window is closed through its menu item.
        if (isBatch)
            CloseItem(window)->trigger();
        else
            window->close();
        Settle();
        QVERIFY(VisibleWindowsTitled(title).isEmpty());
        QVERIFY(frmMainIfOpen());
        QCOMPARE(frmMainIfOpen()->toolTabs->currentIndex(), tab);
    }

    void aWorkWindowClosingWhileTheLauncherIsOpenKeepsOneLauncher()
    {
        class frmMain *launcher = frmMainIfOpen();
        class frmHolmesCard *card = frmHolmesCard();
        // Minimised so that bringing back the existing launcher can be seen: the same object must
        // be restored, and no second one created.
        launcher->setWindowState(Qt::WindowMinimized);
        card->close();
        Settle();
        QCOMPARE(frmMainIfOpen(), launcher);
        QVERIFY(!launcher->isMinimized());
        // Counts the visible launchers among the top-level windows, since a second one would not
        // show through frmMainIfOpen.
        int launchers = 0;
        for (QWidget *widget : QApplication::topLevelWidgets())
            launchers += qobject_cast<class frmMain *>(widget) && widget->isVisible();
        QCOMPARE(launchers, 1);
    }

    // The launcher closes when the batch window opens and returns afterwards, so the tab index has
    // to outlive the closed window.
    void theLauncherRemembersItsLastTab()
    {
        frmMainIfOpen()->toolTabs->setCurrentIndex(1);
        QVERIFY(frmMainIfOpen()->dualSequentialButton->isVisible());
        frmMainIfOpen()->dualSequentialButton->click();
        Settle();
        class frmDualFrameSequentialImages *batch = SingleWindow<class frmDualFrameSequentialImages>::current();
        QVERIFY(batch);
        QCOMPARE(batch->windowTitle(), QStringLiteral("Batch - Dual Images"));
        CloseByMenu(batch);
        Settle();
        QVERIFY(frmMainIfOpen());
        QCOMPARE(frmMainIfOpen()->toolTabs->currentIndex(), 1);
    }

    void closingTheLauncherAloneEndsTheProgram()
    {
        QTimer::singleShot(0, [] { frmMainIfOpen()->close(); });
        // Ends the loop after five seconds if closing the launcher did not, so a failure gives 7
        // instead of hanging the run.
        QTimer::singleShot(5000, [] { QCoreApplication::exit(7); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!Module1::MainFormIsOpen);
    }

    void aQuitThatAWorkWindowRefusesKeepsEverythingOpen()
    {
        auto *refusing = new RefusingWindow;
        refusing->show();
        // Quit reports false because one window refused. The launcher stays open too, although
        // nothing in it objected.
        QVERIFY(!App::Quit());
        QVERIFY(refusing->isVisible());
        QCOMPARE(refusing->asked, 1);
        QVERIFY(frmMainIfOpen());
        // The flag remains set after the refused quit; the next close request is what resets it.
        QVERIFY(Module1::gAppIsQuitting);

        // Closed the ordinary way afterwards, the window stores "not quitting" first and so brings the
        // launcher back.
        frmMainIfOpen()->close();
        refusing->refuse = false;
        // An ordinary close passes false for appQuitting, in contrast to the request that came
        // from Quit.
        refusing->close();
        QVERIFY(!Module1::gAppIsQuitting);
        QVERIFY(frmMainIfOpen());
    }

    // With the quitting flag set, the closing work window skips the step that would normally
    // reopen the launcher.
    void aQuitClosesTheWorkWindowsWithoutBringingTheLauncherBack()
    {
        frmMainIfOpen()->singleImageButton->click();
        Settle();
        QVERIFY(!frmMainIfOpen());
        QVERIFY(App::Quit());
        Settle();
        QVERIFY(!frmMainIfOpen());
        QVERIFY(Module1::gAppIsQuitting);
        for (QWidget *widget : QApplication::topLevelWidgets())
            QVERIFY2(!widget->isVisible(), qPrintable(widget->windowTitle()));
    }

    // The job inside Run waits on the semaphore while the timer asks for the quit from the event
    // loop, so the request is certain to arrive while work is going on. The quit is held back and
    // carried out after the work has ended.
    void aQuitAskedWhileAWindowsWorkRunsFollowsItsEnd()
    {
        frmMainIfOpen()->singleImageButton->click();
        Settle();
        QVERIFY(!frmMainIfOpen());
        bool quitAtOnce = true;
        QSemaphore asked;
        QTimer::singleShot(0, [&] {
            quitAtOnce = App::Quit();
            asked.release();
        });
        // The wait is limited to 30 seconds: if events were not handled during the work, the timer
        // could not fire and tryAcquire would return false instead of blocking for good.
        const bool heldBack = WindowWork::Run([&asked] { return asked.tryAcquire(1, 30000); });
        QVERIFY(heldBack);
        QVERIFY(!quitAtOnce);
        // Right after Run the quit is still pending and the window is visible; it takes effect
        // during the Settle that follows.
        QVERIFY(!Module1::gAppIsQuitting);
        QVERIFY(SingleWindow<class frmSingleImage>::current()->isVisible());
        Settle();
        QVERIFY(Module1::gAppIsQuitting);
        QVERIFY(!frmMainIfOpen());
        for (QWidget *widget : QApplication::topLevelWidgets())
            QVERIFY2(!widget->isVisible(), qPrintable(widget->windowTitle()));
    }

    void theWindowsKeepACoreOfTheirOwn()
    {
        // One thread fewer than the machine offers, but at least one: 8 gives 7, and 1 stays 1.
        QCOMPARE(WorkPool().maxThreadCount(), std::max(1, QThread::idealThreadCount() - 1));
    }

    void documentsReachTheStereoPairWindowOnlyAsMpoAndOnlyWhileTheLauncherIsOpen_data()
    {
        QUENDREL_QSKIP_WITHOUT_TEST_DATA("mpo/sugarshack.mpo");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("launcherOpen");
        QTest::addColumn<bool>("opens");
        // Each name is tried in both launcher states. Only a last suffix of .mpo in any letter
        // case opens the window, so a.mpo.jpg and a bare mpo do not.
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
        // Opening another work window is what closes the launcher; no separate close is needed.
        if (!launcherOpen) {
            frmMainIfOpen()->singleDepthmapButton->click();
            Settle();
        }
        // The name decides; the file itself is the real camera file, so that the window may read it.
        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        QVERIFY(QFile::copy(TestDataPath(QStringLiteral("mpo/sugarshack.mpo")), path));
        App()->OpenDocument(path);
        Settle();
        QCOMPARE(frmDualImagesIfOpen() != nullptr, opens);
        // Holds in every row: a document that is turned down must not stay behind for a window
        // opened later.
        QVERIFY(Module1::gFolderItem.isEmpty());
        if (opens) {
            QVERIFY(!frmMainIfOpen());
            QVERIFY(frmDualImagesIfOpen()->windowTitle().startsWith(QStringLiteral("Dual Images - ") + name));
        }
    }

    void aDocumentTheSystemCannotReadOpensTheWindowAndSaysWhy_data()
    {
        // The first column says what to put at the path: nothing, a folder or a FIFO. The second
        // is the reason expected at the end of the message.
        QTest::addColumn<QString>("made");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QString() << QStringLiteral("No such file or directory");
        QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("it is a folder");
        QTest::newRow("a FIFO") << QStringLiteral("fifo") << QStringLiteral("it is not a regular file");
    }

    // Such a document once opened an empty window without a word, while a junk one got its message.
    void aDocumentTheSystemCannotReadOpensTheWindowAndSaysWhy()
    {
        QFETCH(QString, made);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("pair.mpo"));
        if (made == QStringLiteral("folder"))
            QVERIFY(QDir().mkdir(path));
        else if (made == QStringLiteral("fifo"))
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // The message has to be announced before the document is opened, as it comes up during
        // that call.
        ui->expectMessage();
        App()->OpenDocument(path);
        Settle();
        QVERIFY2(ui->done(), qPrintable(ui->report()));
        QCOMPARE(ui->messages, QStringList{QStringLiteral("2|Could not read %1: %2.").arg(path, reason)});
        QVERIFY(frmDualImagesIfOpen());
        // Qt shows the [*] mark as a modified sign only when needed, but windowTitle returns the
        // text with the mark still in it. No file name means that no document was taken.
        QCOMPARE(frmDualImagesIfOpen()->windowTitle(), QStringLiteral("Dual Images[*]"));
    }

    void aDocumentOfAFormatNotReadIsNamed_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("format");
        // The length is given explicitly because the bytes contain zeros, and a QByteArray made
        // from a plain C string would end at the first one.
        QTest::newRow("WebP") << QByteArray("RIFF\x1a\0\0\0WEBPVP8L\x0d\0\0\0\x2f\0\0\0\x10\x07\x10\x11\x11\x88\x88\xfe"
                                            "\x07\0",
                                            34)
                              << QStringLiteral("a WebP picture");
        QTest::newRow("PPM") << QByteArray("P6\n1 1\n255\n\0\0\0", 14) << QStringLiteral("a PPM picture");
    }

    // Such a document once said it was an MPO file lacking a header, though its probe knew what it is.
    void aDocumentOfAFormatNotReadIsNamed()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, format);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("pair.mpo"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        // Closed before the document is opened, so that all bytes have reached the file by the
        // time the program reads it.
        file.close();
        ui->expectMessage();
        App()->OpenDocument(path);
        Settle();
        QVERIFY2(ui->done(), qPrintable(ui->report()));
        // The message gives the format found in the content, although the name ends in .mpo, and
        // names the file without its folder.
        QCOMPARE(ui->messages,
                 QStringList{QStringLiteral("2|pair.mpo is %1; Quendrel opens BMP, JPEG, GIF, PNG, TIFF and MPO files.")
                                 .arg(format)});
        QVERIFY(frmDualImagesIfOpen());
        QCOMPARE(frmDualImagesIfOpen()->windowTitle(), QStringLiteral("Dual Images[*]"));
    }

    void aDocumentGoesAtOnceToAStereoPairWindowThatIsAlreadyOpen()
    {
        QUENDREL_QSKIP_WITHOUT_TEST_DATA("mpo/frozenpond.mpo");
        frmMainIfOpen()->dualImagesButton->click();
        Settle();
        QVERIFY(frmDualImagesIfOpen());
        // The launcher is shown beside the stereo pair window, because documents are accepted only
        // while it is open.
        frmMain()->Show();
        App()->OpenDocument(TestDataPath(QStringLiteral("mpo/frozenpond.mpo")));
        Settle();
        QVERIFY(Module1::gFolderItem.isEmpty());
        QVERIFY(frmDualImagesIfOpen()->windowTitle().contains(QStringLiteral("frozenpond.mpo")));
        // Handing over the document closes the launcher again, just as opening a window by button
        // does.
        QVERIFY(!frmMainIfOpen());
    }

    void anExceptionInAHandlerReachesTheReportAndTheProgramGoesOn()
    {
        QString report;
        QString title;
        // The handler runs while the report dialog is up, so the texts are copied out here for the
        // checks that follow.
        ui->expectModal([&](QDialog &dialog) {
            title = dialog.windowTitle();
            if (auto *text = dialog.findChild<QPlainTextEdit *>())
                report = text->toPlainText();
            return 0;
        });
        bool after = false;
        // Thrown from a timer, the exception rises out of an event handler and not out of the test
        // function, which is the path being tested.
        QTimer::singleShot(0, [] { throw OutOfBoundsException(QStringLiteral("test")); });
        // Queued behind the throwing timer; it runs only if the event loop survives the exception.
        QTimer::singleShot(0, [&after] { after = true; });
        // Keeps processing events until the flag is set or the time limit of QTRY_VERIFY is
        // reached.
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
        QVERIFY(QFileInfo(ui->urls.first().toLocalFile()).fileName().compare("index.html", Qt::CaseInsensitive) == 0);

        QString version;
        // The version label has to be read inside the handler, as the dialog exists for sure only
        // while it is being shown.
        ui->expectModal([&](QDialog &dialog) {
            version = static_cast<frmAbout &>(dialog).versionLabel->text();
            return 0;
        });
        MenuAction(frmMainIfOpen(), "mnuAbout")->trigger();
        QCOMPARE(version, QStringLiteral("3.0.4"));
        QCOMPARE(frmMainIfOpen()->toolTabs->currentIndex(), 0);
    }

    // Qt only logs it, and the menu item seemed to do nothing.
    void helpThatNoProgramOpensSaysSoNamingThePage()
    {
        // The false makes the scripted service report that the page could not be opened.
        ui->expectOpenUrl(false);
        ui->expectMessage();
        MenuAction(frmMainIfOpen(), "mnuHelp")->trigger();
        QVERIFY2(ui->done(), qPrintable(ui->report()));
        QCOMPARE(ui->urls.size(), 1);
        QCOMPARE(ui->messages, QStringList{QStringLiteral("2|Could not open the help page %1: the system has no "
                                                          "program set to show it.")
                                               .arg(ui->urls.first().toLocalFile())});
    }

    // The test programs have no help folder beside them: any page gives the built-in index page.
    void aHelpPageMissingFromTheHelpFolderGivesTheBuiltInIndex()
    {
        ui->expectOpenUrl();
        // A page other than the index is asked for, so that getting index.html proves the
        // fallback.
        Module1::OpenThisHelpFile(QStringLiteral("HolmesCard.htm"));
        QCOMPARE(ui->urls.size(), 1);
        const QString opened = ui->urls.first().toLocalFile();
        QCOMPARE(QFileInfo(opened).fileName(), QStringLiteral("index.html"));
        QFile page(opened);
        // The :/ path is a Qt resource compiled into the program. Comparing the bytes shows that
        // the page on disk is a copy of it.
        QFile builtIn(QStringLiteral(":/help/index.html"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        QVERIFY(builtIn.open(QIODevice::ReadOnly));
        QCOMPARE(page.readAll(), builtIn.readAll());
    }

    void theAboutBoxLaysOutItsControlsAndClosesByKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }

    void theAboutBoxLaysOutItsControlsAndClosesByKey()
    {
        QFETCH(int, key);
        frmAbout about;
        QCOMPARE(about.windowTitle(), QStringLiteral("About Quendrel"));
        QCOMPARE(about.size(), QSize(526, 271));
        QCOMPARE(about.minimumSize(), about.maximumSize());
        QVERIFY(!(about.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(about.versionLabel->geometry(), QRect(273, 46, 233, 20));
        QCOMPARE(about.supportLink->geometry(), QRect(273, 75, 233, 20));
        QCOMPARE(about.supportLink->text(), frmAbout::kSupportPage);
        QVERIFY(about.supportLink->font().underline());
        QCOMPARE(about.supportLink->palette().color(QPalette::WindowText), QColor(0, 0, 0xFF));
        QCOMPARE(about.noticeLabel->geometry(), QRect(20, 251, 486, 20));
        QCOMPARE(about.noticeLabel->text(), App::LongVersion);
        // Every one-line label shows its whole text.
        for (const QLabel *label : about.findChildren<QLabel *>())
            QVERIFY2(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width(),
                     qPrintable(label->text()));
        const QList<QPushButton *> buttons = about.findChildren<QPushButton *>();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first()->text(), QStringLiteral("&Close"));
        QCOMPARE(buttons.first()->geometry(), QRect(349, 217, 80, 22));

        // Created before the dialog is shown, so that no signal is missed. A count of one also
        // rules out a key that closes the box twice.
        QSignalSpy finished(&about, &QDialog::finished);
        about.show();
        // Waits for the dialog to be active, so the key arrives while it is ready for input.
        QVERIFY(QTest::qWaitForWindowActive(&about));
        QTest::keyClick(&about, Qt::Key(key));
        QCOMPARE(finished.count(), 1);
        QVERIFY(!about.isVisible());
    }

    void theAboutLinkOpensItsOwnTextOnRelease()
    {
        frmAbout about;
        about.show();
        ui->expectOpenUrl();
        QTest::mouseClick(about.supportLink, Qt::LeftButton);
        QCOMPARE(ui->urls.size(), 1);
        // Without its scheme an address still starts with two slashes; mid(2) drops them, leaving
        // the form in which the label shows it.
        QCOMPARE(ui->urls.first().toString(QUrl::RemoveScheme).mid(2), about.supportLink->text());

        // A press on the link released elsewhere still opens it; a release without a press opens nothing.
        ui->expectOpenUrl();
        QTest::mousePress(about.supportLink, Qt::LeftButton);
        // The point (-40, 60) lies outside the link, which is 233 wide and 20 high. The press
        // alone decides that the release opens the address.
        QTest::mouseRelease(about.supportLink, Qt::LeftButton, {}, QPoint(-40, 60));
        QCOMPARE(ui->urls.size(), 2);
        QTest::mouseRelease(about.supportLink, Qt::LeftButton);
        QCOMPARE(ui->urls.size(), 2);
    }

    void aStoredPageSetupIsRestoredAtStartUpAndAnUnreadableOneLeavesTheDefault()
    {
        // A5 in landscape gives the stored setup something definite to carry through text, Base64
        // and back.
        QPrinter printer;
        printer.setPageSize(QPageSize(QPageSize::A5));
        printer.setPageOrientation(QPageLayout::Landscape);
        const PrinterSetup stored = PrinterSetupOf(printer);
        QVERIFY(stored.pageLayout());
        const QString text = stored.SetupString();
        Module1::myINI->SetPreference(QStringLiteral("PageSetup"), QStringLiteral("Settings"),
                                      QString::fromLatin1(text.toLatin1().toBase64()));
        // Cleared first, so that a setup found after Initialize can only have come from the
        // preferences.
        Module1::myPrinterSetup.reset();
        App()->Initialize();
        QVERIFY(Module1::myPrinterSetup);
        QCOMPARE(Module1::myPrinterSetup->SetupString(), text);

        Module1::myINI->SetPreference(QStringLiteral("PageSetup"), QStringLiteral("Settings"),
                                      QStringLiteral("bm90IGEgcGFnZSBzZXR1cA=="));
        App()->Initialize();
        // A value that cannot be read still gives a setup object, but one without a page layout;
        // this differs from the empty value below, which gives no object.
        QVERIFY(Module1::myPrinterSetup);
        QVERIFY(!Module1::myPrinterSetup->pageLayout());

        // An empty stored value counts as none.
        Module1::myINI->SetPreference(QStringLiteral("PageSetup"), QStringLiteral("Settings"), QString());
        Module1::myPrinterSetup.reset();
        App()->Initialize();
        QVERIFY(!Module1::myPrinterSetup);
        // Removes the file so that the stored setting does not reach later tests; it also fails if
        // no file had been written.
        QVERIFY(QFile::remove(Module1::myINI->iniFileName));
    }

    void anUnreadablePreferenceFileIsToldOnceAndTheLauncherStillOpens_data()
    {
        QTest::addColumn<int>("kind");
        for (int kind = 0; kind < int(std::size(UnreadableFile::All)); ++kind)
            QTest::newRow(UnreadableFile::All[kind].name) << kind;
    }

    // Such a file once ended start-up in the error report, and closing that ended the program.
    void anUnreadablePreferenceFileIsToldOnceAndTheLauncherStillOpens()
    {
        QFETCH(int, kind);
        const UnreadableFile &unreadable = UnreadableFile::All[kind];
        const QString path = Module1::myINI->iniFileName;
        // Closed so that the following Open goes through start-up again and meets the unreadable
        // file.
        frmMainIfOpen()->close();
        Settle();
        QVERIFY(!frmMainIfOpen());
        QVERIFY(unreadable.MakeAt(path));
        // The guard removes the file or folder however the test ends, since a failing check
        // returns early.
        const auto removeIt = qScopeGuard([&path] { RemoveAt(path); });
        // Taken before start-up and compared at the end, to show that neither reading nor
        // SetPreference touched the file.
        const std::string before = Fingerprint(path);

        ui->expectMessage();
        App()->Open();
        QVERIFY(frmMainIfOpen());
        QVERIFY(frmMainIfOpen()->isVisible());
        QVERIFY(Module1::MainFormIsOpen);
        QCOMPARE(ui->messages, QStringList{QStringLiteral("1|The preferences could not be read from %1: %2. Quendrel "
                                                          "starts with its initial settings and leaves that file as "
                                                          "it is.")
                                               .arg(path, QLatin1String(unreadable.reason))});
        // With nothing readable there is no stored setup to restore, so the pointer stays empty.
        QVERIFY(!Module1::myPrinterSetup);

        // A page setup confirmed during the run is kept for the run; the file stays as it was.
        Module1::myINI->SetPreference(QStringLiteral("PageSetup"), QStringLiteral("Settings"), QStringLiteral("QUJD"));
        QString value;
        QCOMPARE(Module1::myINI->GetPreference(QStringLiteral("PageSetup"), QStringLiteral("Settings"), value), 4);
        QCOMPARE(value, QStringLiteral("QUJD"));
        QCOMPARE(Fingerprint(path), before);
    }

    void aHandEditedPreferenceFileWithLfLineEndsIsReadAtStartUp()
    {
        QPrinter printer;
        printer.setPageSize(QPageSize(QPageSize::A5));
        const PrinterSetup stored = PrinterSetupOf(printer);
        const QString path = Module1::myINI->iniFileName;
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file is opened without the Text flag, so \n is written as a single byte on every
        // platform.
        file.write("[PageSetup]\nSettings=" + stored.SetupString().toLatin1().toBase64() + "\n");
        file.close();
        const auto removeIt = qScopeGuard([&path] { QFile::remove(path); });
        Module1::myPrinterSetup.reset();
        App()->Initialize();
        QVERIFY(Module1::myPrinterSetup);
        QCOMPARE(Module1::myPrinterSetup->SetupString(), stored.SetupString());
    }

private:
    // Turns the number used in the data rows into a button, counting from 1: number 5 takes entry
    // 4, the singleDepthmapButton. The launcher must be open and the number between 1 and 7. These
    // helpers stand outside the private slots, which Qt Test would run as tests.
    static BevelButton *Button(int number)
    {
        class frmMain *launcher = frmMainIfOpen();
        BevelButton *const buttons[] = {launcher->singleImageButton,        launcher->dualImagesButton,
                                        launcher->sequentialImagesButton,   launcher->dualSequentialButton,
                                        launcher->singleDepthmapButton,     launcher->holmesCardButton,
                                        launcher->sequentialDepthmapsButton};
        return buttons[number - 1];
    }

    // Compares titles without the [*] mark, so a window matches whether or not its title carries
    // the mark.
    static QList<QMainWindow *> VisibleWindowsTitled(const QString &title)
    {
        QList<QMainWindow *> windows;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *window = qobject_cast<QMainWindow *>(widget);
                window && window->isVisible() && window->windowTitle().remove(QStringLiteral("[*]")) == title)
                windows << window;
        return windows;
    }

    // The icon is drawn 8 pixels from the button's left edge, centred from top to bottom, at its own size;
    // the caption follows it and fits.
    static void CheckIconAndCaptionPlaces(BevelButton *button, const QImage &icon)
    {
        QVERIFY(!icon.isNull());
        // Integer division puts an odd spare pixel below the icon: 32 rows in a button of 45 start
        // at row 6.
        const QRect iconAt(QPoint(8, (button->height() - icon.height()) / 2), icon.size());
        QCOMPARE(button->iconRect(), iconAt);
        const QImage shown = button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage expected = icon.convertToFormat(QImage::Format_ARGB32);
        int compared = 0;
        for (int y = 0; y < expected.height(); ++y) {
            const auto *want = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
            // The grabbed image covers the whole button, so rows and columns are shifted by the
            // icon's place before being compared.
            const auto *got = reinterpret_cast<const QRgb *>(shown.constScanLine(iconAt.top() + y)) + iconAt.left();
            for (int x = 0; x < expected.width(); ++x)
                if (qAlpha(want[x]) == 255) {
                    // Only fully opaque icon pixels are compared, as the others mix with the
                    // button behind them. The OR sets the alpha of the grabbed pixel to 255,
                    // leaving the colour alone to decide.
                    QCOMPARE(got[x] | 0xFF000000u, want[x]);
                    ++compared;
                }
        }
        // More than half of the icon has to be opaque; otherwise an almost transparent icon would
        // pass with hardly a pixel compared.
        QVERIFY(compared > expected.width() * expected.height() / 2);
        // QRect::right() is the last column inside the icon, so the caption may start in the very
        // next one.
        QVERIFY(button->captionRect().left() > iconAt.right());
        QVERIFY(QFontMetrics(button->font()).horizontalAdvance(button->text()) <= button->captionRect().width());
    }

    static QAction *MenuAction(QMainWindow *window, const char *name)
    {
        auto *action = window->menuBar()->findChild<QAction *>(QLatin1String(name));
        // Stops a debug build at a misspelt object name, before the null pointer reaches the
        // caller.
        Q_ASSERT(action);
        return action;
    }

    /// A batch window's "Close" item: the menu bars name it differently ("mnuClosw" in the dual batch
    /// window's), so it is found by its text.
    static QAction *CloseItem(QMainWindow *window)
    {
        const QList<QAction *> actions = window->menuBar()->findChildren<QAction *>();
        // The text has to be exactly Close, so an item written with a & shortcut mark would not be
        // found.
        const auto item = std::find_if(actions.begin(), actions.end(),
                                       [](const QAction *action) { return action->text() == QLatin1String("Close"); });
        Q_ASSERT(item != actions.end());
        return *item;
    }

    static void CloseByMenu(QMainWindow *window) { CloseItem(window)->trigger(); }
};

// The moc include below must stay: the class with Q_OBJECT is declared in a .cpp file, and its
// meta-object code comes in that way.
QUENDREL_TEST_MAIN_WITH(ShellTest, App)
#include "shell_qtest.moc"
