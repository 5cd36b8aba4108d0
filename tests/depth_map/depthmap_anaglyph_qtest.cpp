/*
 * Drives the depth-map window through its menus, canvases, drops and close box, with the dialogs
 * answered by a script. Each test queues the answers in `ui` before the action that needs them,
 * because the dialog comes up inside that action, and afterwards reads the window's fields, the
 * messages and the log. A depth map and a picture are loaded first and converted into a result,
 * which then can be cropped, viewed, printed or saved. The unsaved flag `isDirty` links these
 * steps to the questions asked on closing and quitting.
 */
#include "support/OpenStepThreads.h"
#include "support/PixelFixtures.h"
#include "support/ScriptedUiServices.h"
#include "support/ScriptedUiTest.h"
#include "support/TestEnvironment.h"
#include "support/WindowTestSupport.h"

#include "app/Exceptions.h"
#include "app/Module1.h"
#include "app_ui/MenuBarBuilder.h"
#include "app_ui/WorkWindow.h"
#include "depth_map/DepthmapCanvas.h"
#include "depth_map/DepthmapSources.h"
#include "depth_map/frmDepthmapAnaglyph.h"
#include "picture/DepthmapConvert.h"
#include "picture/PictureKit.h"
#include "picture_files/PictureFileIO.h"
#include "picture_ui/frmDualPictureCrop.h"
#include "picture_ui/frmViewFullScreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

/// The depth-map window driven as a user would: menus, clicks on the areas, drops, the close box.
class DepthmapAnaglyphTest : public ScriptedUiTest
{
    Q_OBJECT

private:
    TestFolder myDir;
    // Counts runs of the after-close hook that init() installs, which shows whether closing the
    // window led back to the launcher.
    int launcherShown = 0;

    // Goes through the real menu item and dialog path. The file is queued first, since choosing
    // the item asks for it straight away; an empty name plays a cancelled dialog.
    void OpenDepth(class frmDepthmapAnaglyph *w, const QString &file)
    {
        ui->expectOpenFile(file);
        Choose(w, "mnuOpenDepthmap");
    }

    // Besides loading the picture this sets the suggested save name, which several tests rely on
    // as "Scene Anaglyph".
    void OpenSource(class frmDepthmapAnaglyph *w, const QString &file)
    {
        ui->expectOpenFile(file);
        Choose(w, "mnuOpenPicture");
    }

    /// A window with a 40 x 30 picture, a grey depth map and a result.
    class frmDepthmapAnaglyph *ConvertedWindow()
    {
        class frmDepthmapAnaglyph *w = frmDepthmapAnaglyph();
        // The 20 x 15 map is deliberately half the size of the 40 x 30 picture, so the conversion
        // has to cope with unequal inputs. The window is returned with its unsaved flag set.
        OpenDepth(w, myDir.Png(QStringLiteral("Depth.png"), Gradient(20, 15)));
        OpenSource(w, myDir.Png(QStringLiteral("Scene.png"), NoisePicture(40, 30, 3)));
        w->convertButton->click();
        return w;
    }

private slots:
    // Compares the last log entry after each dialog. The depth-map dialog must carry its own
    // title, and the samples folder when there is one; the picture dialog must have no title of
    // its own.
    void theDepthmapDialogHasItsTitleAndStartsInTheSamples()
    {
        class frmDepthmapAnaglyph *w = frmDepthmapAnaglyph();
        OpenDepth(w, myDir.Png(QStringLiteral("Depth.png"), Gradient(20, 15)));
        // The samples folder is beside the program once built, or installed; a test program has none.
        const QString samples = DepthmapSamplesFolder(Module1::DataPath());
        const QString expected = QStringLiteral("\"Select a Depthmap\"") +
                                 (samples.isEmpty() ? QString() : QStringLiteral(" in ") + samples);
        QVERIFY2(ui->log.last().endsWith(expected), qPrintable(ui->log.last()));
        OpenSource(w, myDir.Png(QStringLiteral("Scene.png"), NoisePicture(40, 30, 3)));
        // Titles are logged in quotation marks, so an entry without any means that no title was
        // given.
        QVERIFY2(!ui->log.last().contains(u'"'), qPrintable(ui->log.last()));
    }

    void init()
    {
        ScriptedUiTest::init();
        // One test object runs all the test functions, so the count would otherwise carry over
        // from the test before.
        launcherShown = 0;
        // Replaces what normally follows a closed window with a counter.
        WorkWindow::SetAfterClose([this] { ++launcherShown; });
    }

    void cleanup()
    {
        ScriptedUiTest::cleanup();
        // The viewer is closed before the window whose result it shows.
        if (class frmViewFullScreen *viewer = frmViewFullScreenIfOpen())
            viewer->close();
        if (class frmDepthmapAnaglyph *w = frmDepthmapAnaglyphIfOpen()) {
            // Without this a test that leaves an unsaved result would bring up the close question
            // here, with no answer queued.
            w->isDirty = false;
            w->close();
        }
        Settle();
    }

    // Pins the values that later tests take for granted, such as depth 7, scaling switched on, and
    // no pictures loaded.
    void aFreshWindowShowsItsCreationValues()
    {
        class frmDepthmapAnaglyph *w = frmDepthmapAnaglyph();
        // "[*]" is the place Qt keeps in a title for the unsaved mark; it is cut from the returned
        // copy, not from the window.
        QCOMPARE(w->windowTitle().remove(QStringLiteral("[*]")), QStringLiteral("Depthmap Anaglyph"));
        QCOMPARE(w->centralWidget()->size(), QSize(783, 663));
        QCOMPARE(w->OriginalFilename, QStringLiteral("New Anaglyph Image"));
        QVERIFY(w->pDepth.isNull() && w->pSource.isNull() && w->pImage.isNull());
        QCOMPARE(w->depthSlider->value(), 7);
        QCOMPARE(w->depthValueLabel->text(), QStringLiteral("7"));
        QCOMPARE(w->glassesMenu->count(), 5);
        QCOMPARE(w->glassesMenu->currentIndex(), 0);
        QCOMPARE(w->glassesMenu->itemText(1), QStringLiteral("Yellow / Blue  (Left Eye Yellow)"));
        QVERIFY(w->scaleToPictureBox->isChecked());
        QVERIFY(!w->invertBox->isChecked() && !w->blurBox->isChecked() && !w->printScaledBox->isChecked());
        QCOMPARE(w->midpointSlider->value(), 0);
        QCOMPARE(w->midpointSwatch->palette().color(QPalette::Window), QColor(0, 0, 0));
        QCOMPARE(w->blurRadiusSlider->value(), 1);
        // The radius can be set only while blurring is switched on, and it starts switched off.
        QVERIFY(!w->blurRadiusSlider->isEnabled());
        QVERIFY(!w->fullScreenButton->isEnabled());
        QCOMPARE(w->convertProgress->value(), 0);
        QCOMPARE(w->convertProgress->maximum(), 100);
        QVERIFY(w->depthmapCanvas->acceptDrops());
        QVERIFY(w->pictureCanvas->acceptDrops());
        // Only the two inputs take dropped files; the result is made by converting.
        QVERIFY(!w->resultCanvas->acceptDrops());
        // Item states are worked out by this call, so it comes before they are read.
        w->Event_EnableMenuItems();
        // Saving and printing need a result, and a new window has none. The item's name is passed
        // along so that a failure says which one was wrong.
        for (const char *off : {"FileSavePicture", "mnuPrint"})
            QVERIFY2(!MenuItem(w, off)->isEnabled(), off);
        // Cropping stays available without a result; choosing it then brings up a message instead.
        for (const char *on : {"mnuOpenDepthmap", "mnuOpenPicture", "mnuCreateDepthmap", "mnuPageSetup",
                               "mnuDualImageClose", "mnuDepthCropConverted", "mnuSIDMHelp"})
            QVERIFY2(MenuItem(w, on)->isEnabled(), on);
        QCOMPARE(MenuItem(w, "FileSavePicture")->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
        QCOMPARE(MenuItem(w, "mnuPrint")->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
        QCOMPARE(MenuItem(w, "mnuDualImageClose")->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
    }

    void theResultAreaFollowsTheWindowAndTheRestStays()
    {
        class frmDepthmapAnaglyph *w = frmDepthmapAnaglyph();
        const QRect depthArea = w->depthmapCanvas->geometry();
        const QRect group = w->optionsBox->geometry();
        // The window grows by 100 across and 50 down from its starting 783 x 663, and the numbers
        // below include that growth.
        w->centralWidget()->resize(783 + 100, 663 + 50);
        // The result area takes up all the extra room: 400 x 300 becomes 500 x 350 while its
        // corner stays put.
        QCOMPARE(w->resultCanvas->geometry(), QRect(363, 288, 500, 350));
        QCOMPARE(w->resultCaption->geometry(), QRect(362, 263, 500, 20));
        QCOMPARE(w->convertProgress->geometry(), QRect(362, 684, 501, 20));
        // Controls below the result move down by 50. This button keeps its x, while the convert
        // button also moves right by 100.
        QCOMPARE(w->fullScreenButton->geometry(), QRect(363, 650, 133, 22));
        QCOMPARE(w->printScaledBox->geometry(), QRect(20, 684, 320, 20));
        QCOMPARE(w->convertButton->geometry(), QRect(780, 650, 80, 22));
        QCOMPARE(w->depthmapCanvas->geometry(), depthArea);
        QCOMPARE(w->optionsBox->geometry(), group);
        // Growing must not raise the minimum, or the window could not be made small again.
        QCOMPARE(w->centralWidget()->minimumSize(), QSize(783, 663));
    }

    void optionControlsKeepInStepWithoutConverting()
    {
        class frmDepthmapAnaglyph *w = ConvertedWindow();
        // Kept for the last check: whatever the options do, the result must stay the same until
        // the convert button is pressed.
        const Picture result = w->pImage;
        w->depthSlider->setValue(10);
        QCOMPARE(w->depthValueLabel->text(), QStringLiteral("10"));

        w->midpointSlider->setValue(120);
        QCOMPARE(w->midpointSwatch->palette().color(QPalette::Window), QColor(120, 120, 120));
        // Inverting switches the midpoint off and also puts it back to 0, so the 120 set above is
        // lost.
        w->invertBox->click();
        QVERIFY(!w->midpointCaption->isEnabled() && !w->midpointSlider->isEnabled() && !w->midpointSwatch->isEnabled());
        QCOMPARE(w->midpointSlider->value(), 0);
        QCOMPARE(w->midpointSwatch->palette().color(QPalette::Window), QColor(0, 0, 0));
        w->invertBox->click();
        QVERIFY(w->midpointCaption->isEnabled() && w->midpointSlider->isEnabled() && w->midpointSwatch->isEnabled());
        // Switching inversion off enables the midpoint again but does not bring the 120 back.
        QCOMPARE(w->midpointSlider->value(), 0);

        w->blurBox->click();
        QVERIFY(w->blurRadiusSlider->isEnabled());
        w->blurRadiusSlider->setValue(30);
        // The blur radius behaves differently from the midpoint: it is disabled but keeps its 30
        // for the next time.
        w->blurBox->click();
        QVERIFY(!w->blurRadiusSlider->isEnabled());
        QCOMPARE(w->blurRadiusSlider->value(), 30);

        w->glassesMenu->setCurrentIndex(3);
        w->scaleToPictureBox->click();
        QCOMPARE(w->pImage, result);
    }

    void convertAsksForTheDepthmapFirstThenThePicture()
    {
        class frmDepthmapAnaglyph *w = frmDepthmapAnaglyph();
        // Both inputs are missing here, yet one message is expected, about the depth map: that
        // check comes first and ends the attempt.
        ui->expectMessage();
        w->convertButton->click();
        OpenDepth(w, myDir.Png(QStringLiteral("Depth.png"), Gradient(20, 15)));
        ui->expectMessage();
        w->convertButton->click();
        // The number before the bar is the kind of message; it is 0 here and 2 for the errors in
        // other tests.
        QCOMPARE(ui->messages, QStringList({QStringLiteral("0|Please load a depthmap first."),
                                            QStringLiteral("0|Please load a picture first.")}));
        // A refused conversion leaves no trace: no result, no unsaved flag and no full-screen
        // button.
        QVERIFY(w->pImage.isNull());
        QVERIFY(!w->isDirty);
        QVERIFY(!w->fullScreenButton->isEnabled());
    }

    void convertMakesTheResultFromTheOptionsAndMarksItUnsaved()
    {
        class frmDepthmapAnaglyph *w = ConvertedWindow();
        QCOMPARE(w->pImage.size(), QSize(40, 30));
        // Converting the window's own pictures with default options has to give the same pixels,
        // which shows that the creation values of the controls match those defaults.
        QVERIFY(SamePixels(w->pImage, ConvertDepthmap(w->pSource, w->pDepth, DepthmapOptions{}).image));
        QVERIFY(w->fullScreenButton->isEnabled());
        // The bar is back at 0 once the conversion is over; it does not stay full.
        QCOMPARE(w->convertProgress->value(), 0);
        QVERIFY(w->isDirty);
        // The flag and Qt's mark in the title are set together here, but saving treats them
        // differently, so both are checked.
        QVERIFY(w->isWindowModified());
        w->Event_EnableMenuItems();
        QVERIFY(MenuItem(w, "FileSavePicture")->isEnabled());
        QVERIFY(MenuItem(w, "mnuPrint")->isEnabled());

        // Values away from the defaults, so an option that failed to reach the conversion would
        // show up in the pixels.
        w->glassesMenu->setCurrentIndex(4);
        w->depthSlider->setValue(3);
        w->scaleToPictureBox->click();
        w->midpointSlider->setValue(90);
        w->convertButton->click();
        DepthmapOptions options;
        options.glasses = 4;
        options.depth = 3;
        options.scaleToPicture = false;
        options.midpoint = 90;
        QCOMPARE(w->CurrentOptions().midpoint, 90);
        QVERIFY(SamePixels(w->pImage, ConvertDepthmap(w->pSource, w->pDepth, options).image));
    }

    void aFailedBlurChangesNothing()
    {
        class frmDepthmapAnaglyph *w = ConvertedWindow();
        const Picture result = w->pImage;
        // Converting has just set the flag; it is cleared so that a failed attempt that set it
        // again would be noticed.
        w->isDirty = false;
        w->blurBox->click();
        // With another depth, a conversion that carried on despite the failure would give a
        // different picture and fail the comparison below.
        w->depthSlider->setValue(2);
        SetFailingKitCalls(kKitBlur);
        ui->expectMsgBox();
        w->convertButton->click();
        // Switched back before any check, since a failing check returns at once and would leave
        // blurring broken for the tests that follow.
        SetFailingKitCalls(0);
        QCOMPARE(ui->messages.last(), QStringLiteral("msgbox|Error applying blur."));
        QCOMPARE(w->pImage, result);
        QVERIFY(!w->isDirty);
        QCOMPARE(w->convertProgress->value(), 0);
    }

    void openingAPictureNamesTheSaveAndADropKeepsTheName()
    {
        class frmDepthmapAnaglyph *w = frmDepthmapAnaglyph();
        // The loader reads the content, not the name: a PNG called .jpg opens.
        OpenSource(w, myDir.Png(QStringLiteral("Harbour.view.jpg"), SolidPicture(30, 20, qRgb(10, 200, 30))));
        QCOMPARE(w->OriginalFilename, QStringLiteral("Harbour Anaglyph"));
        QCOMPARE(w->pSource.size(), QSize(30, 20));
        // Loaded pictures are brought to one pixel format, whatever the file held.
        QCOMPARE(w->pSource.format(), QImage::Format_RGB32);

        // A drop replaces the picture but not the save name, so the name still comes from the file
        // opened by menu.
        w->OnPictureCanvasDrop(myDir.Png(QStringLiteral("Lighthouse.png"), SolidPicture(50, 10, qRgb(1, 2, 3))));
        QCOMPARE(w->pSource.size(), QSize(50, 10));
        QCOMPARE(w->OriginalFilename, QStringLiteral("Harbour Anaglyph"));
        w->OnDepthmapCanvasDrop(myDir.Png(QStringLiteral("Relief.png"), Gradient(8, 6)));
        QCOMPARE(w->pDepth.size(), QSize(8, 6));
    }

    // Four ways lead to loading a file, two by menu and two by dropping. Each must go through the
    // same steps and end with the same pixels on its own side.
    void everyStepOfAnOpenRunsAwayFromTheWindowsThread()
    {
        class frmDepthmapAnaglyph *w = frmDepthmapAnaglyph();
        const QString file = GreyPng(myDir, QStringLiteral("grey.png"), 64, 40);
        // The file is grey, while the window works with RGB32, so the comparison also covers the
        // conversion that follows the loading.
        const Picture working = GreyPicture(64, 40).convertToFormat(QImage::Format_RGB32);
        struct Way
        {
            const char *what;
            std::function<void()> open;
            // Points to the member that this way should fill, so one loop can check the depth map
            // and the picture alike.
            Picture frmDepthmapAnaglyph::*side;
        };
        // The lambdas hold `w` and `file` by reference; both outlive the loop.
        const Way ways[] = {
            {"Open Depthmap", [&] { OpenDepth(w, file); }, &frmDepthmapAnaglyph::pDepth},
            {"Open Picture", [&] { OpenSource(w, file); }, &frmDepthmapAnaglyph::pSource},
            {"dropped on the depth map", [&] { w->OnDepthmapCanvasDrop(file); }, &frmDepthmapAnaglyph::pDepth},
            {"dropped on the picture", [&] { w->OnPictureCanvasDrop(file); }, &frmDepthmapAnaglyph::pSource},
        };
        for (const Way &way : ways) {
            // Both sides are emptied, or the picture left by the previous way could make this one
            // pass.
            w->pDepth = w->pSource = Picture();
            // Made anew for each way and before the opening, so what it takes belongs to this
            // opening alone.
            OpenStepThreads steps;
            way.open();
            const QStringList ran = steps.Take();
            QVERIFY2(ran == PictureSteps(),
                     qPrintable(QLatin1String(way.what) + QStringLiteral(": ") + ran.join(u", ")));
            // A file that failed to load would have added a message, which this catches before the
            // pixels are compared.
            QVERIFY2(ui->messages.isEmpty(), way.what);
            QVERIFY2(w->*way.side == working, way.what);
        }
    }

    void aBadFileOrAnEmptyDropKeepsWhatWasLoaded()
    {
        class frmDepthmapAnaglyph *w = frmDepthmapAnaglyph();
        OpenDepth(w, myDir.Png(QStringLiteral("Depth.png"), Gradient(20, 15)));
        OpenSource(w, myDir.Png(QStringLiteral("Scene.png"), NoisePicture(40, 30, 3)));
        const Picture depth = w->pDepth;
        const Picture source = w->pSource;
        // A text file with a picture's name: it is rejected for its content, whichever of the two
        // menus or the drop brings it in.
        const QString bad = myDir.TextFile(QStringLiteral("Fake.jpg"));

        ui->expectOpenFile(bad);
        ui->expectMessage();
        Choose(w, "mnuOpenDepthmap");
        ui->expectOpenFile(bad);
        ui->expectMessage();
        Choose(w, "mnuOpenPicture");
        ui->expectMessage();
        w->OnDepthmapCanvasDrop(bad);
        ui->expectMessage();
        // An empty path from a drop counts as an error, unlike the empty answer from a cancelled
        // dialog further down.
        w->OnPictureCanvasDrop(QString());
        // Four attempts, four equal messages: two from the menus and two from the drops.
        QCOMPARE(ui->messages, QStringList(4, QStringLiteral("2|Error opening picture.")));
        QCOMPARE(w->pDepth, depth);
        QCOMPARE(w->pSource, source);
        // The failed open did not rename the save either; the name still belongs to the picture
        // that is kept.
        QCOMPARE(w->OriginalFilename, QStringLiteral("Scene Anaglyph"));

        // A cancelled dialog does nothing and says nothing.
        OpenDepth(w, QString());
        OpenSource(w, QString());
        QCOMPARE(w->pDepth, depth);
    }

    void clicksOnTheInputAreasOfferTheirMenus()
    {
        class frmDepthmapAnaglyph *w = frmDepthmapAnaglyph();
        // One click uses up both answers in turn: the menu entry first, then the file that the
        // entry asks for.
        ui->expectContextMenu(QStringLiteral("Open Depthmap"));
        ui->expectOpenFile(myDir.Png(QStringLiteral("Depth.png"), Gradient(20, 15)));
        QTest::mouseClick(w->depthmapCanvas, Qt::LeftButton);
        QCOMPARE(w->pDepth.size(), QSize(20, 15));
        QVERIFY(ui->log.contains(QStringLiteral("menu: Open Depthmap|Create Depthmap")));

        ui->expectContextMenu(QStringLiteral("Open Picture"));
        ui->expectOpenFile(myDir.Png(QStringLiteral("Scene.png"), NoisePicture(40, 30, 3)));
        QTest::mouseClick(w->pictureCanvas, Qt::LeftButton);
        QCOMPARE(w->pSource.size(), QSize(40, 30));

        // The random picture replaces the loaded 40 x 30 one at its own 1024 x 768, but the save
        // name is left alone, as with a drop.
        ui->expectContextMenu(QStringLiteral("Create Random Picture"));
        QTest::mouseClick(w->pictureCanvas, Qt::LeftButton);
        QCOMPARE(w->pSource.size(), QSize(1024, 768));
        QCOMPARE(w->OriginalFilename, QStringLiteral("Scene Anaglyph"));
        QVERIFY(w->pImage.isNull());

        // An empty caption closes the menu without a choice. It is opened once more because a
        // depth map is loaded by now, and this adds "Edit Depthmap" as a third entry.
        ui->expectContextMenu(QString());
        QTest::mouseClick(w->depthmapCanvas, Qt::LeftButton);
        QCOMPARE(w->pDepth.size(), QSize(20, 15));
        QCOMPARE(ui->log.last(), QStringLiteral("menu: Open Depthmap|Create Depthmap|Edit Depthmap"));
        QVERIFY(ui->log.contains(QStringLiteral("menu: Open Picture|Create Random Picture")));
    }

    void theHandOverTakesBothPicturesAndTheName()
    {
        class frmDepthmapAnaglyph *w = ConvertedWindow();
        const Picture result = w->pImage;
        // The new pictures replace the old ones and the name is used as given, without "Anaglyph"
        // added. The earlier result stays until the next conversion.
        w->SetupFromSingleImage(Gradient(64, 48), SolidPicture(64, 48, qRgb(9, 90, 200)), QStringLiteral("Dunes"));
        QCOMPARE(w->pDepth.size(), QSize(64, 48));
        QCOMPARE(w->pSource.size(), QSize(64, 48));
        QCOMPARE(w->OriginalFilename, QStringLiteral("Dunes"));
        QCOMPARE(w->pImage, result);
        QVERIFY(ui->messages.isEmpty());

        ui->expectMessage();
        // A missing depth map is reported, but the picture and its name are still taken, and the
        // old 64 x 48 map is dropped rather than left beside a picture it does not belong to.
        w->SetupFromSingleImage(Picture(), SolidPicture(10, 10, qRgb(1, 1, 1)), QStringLiteral("Cliffs"));
        QVERIFY(w->pDepth.isNull());
        QCOMPARE(w->pSource.size(), QSize(10, 10));
        QCOMPARE(w->OriginalFilename, QStringLiteral("Cliffs"));

        // A picture that did not decode stores nothing.
        ui->expectMessage();
        // The 5 x 5 map is valid, so finding the depth map still empty afterwards proves that the
        // call stopped before storing either one.
        w->SetupFromSingleImage(Gradient(5, 5), Picture(), QStringLiteral("Nothing"));
        QCOMPARE(w->pSource.size(), QSize(10, 10));
        QVERIFY(w->pDepth.isNull());
        QCOMPARE(w->OriginalFilename, QStringLiteral("Cliffs"));
        QCOMPARE(ui->messages, QStringList({QStringLiteral("2|Error transfering depthmap."),
                                            QStringLiteral("2|Error opening picture.")}));
    }

    void theHandOverOpensTheWindowWhenNoneIsOpen()
    {
        // Makes sure that the call below really has to open the window itself.
        QVERIFY(!frmDepthmapAnaglyphIfOpen());
        frmDepthmapAnaglyph()->SetupFromSingleImage(Gradient(8, 8), Gradient(8, 8), QStringLiteral("Hills"));
        class frmDepthmapAnaglyph *w = frmDepthmapAnaglyphIfOpen();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->OriginalFilename, QStringLiteral("Hills"));
        // Handing over pictures does not convert them; that waits for the button.
        QVERIFY(w->pImage.isNull());
    }

    void cropConvertedKeepsTheResultUnlessItCrops()
    {
        class frmDepthmapAnaglyph *w = frmDepthmapAnaglyph();
        // The menu item is enabled even without a result, so choosing it answers with a message
        // and opens no dialog.
        ui->expectMsgBox();
        Choose(w, "mnuDepthCropConverted");
        QCOMPARE(ui->messages.last(), QStringLiteral("msgbox|Please convert the images before cropping."));

        w->SetupFromSingleImage(Gradient(200, 100), NoisePicture(200, 100, 8), QStringLiteral("Bay"));
        w->convertButton->click();
        // Cleared so that the end of the test can tell whether cropping sets it.
        w->isDirty = false;
        const Picture result = w->pImage;
        // Takes the dialog's place and reports it as cancelled, which must leave the result as it
        // was.
        ui->expectModal([](QDialog &) { return int(QDialog::Rejected); });
        Choose(w, "mnuDepthCropConverted");
        QCOMPARE(w->pImage, result);

        // An exception thrown out of the dialog must be caught by the menu action. Two dialogs are
        // queued in order, because the error report is the second to open.
        ui->expectModal([](QDialog &) -> int { throw OutOfBoundsException(QStringLiteral("No room for the crop.")); });
        ui->expectModal([](QDialog &) { return int(QDialog::Accepted); }); // the error report
        Choose(w, "mnuDepthCropConverted");
        QCOMPARE(w->pImage, result);

        ui->expectModal([](QDialog &dialog) {
            // The cast holds because the crop dialog is the one this menu item opens.
            auto &crop = static_cast<frmDualPictureCrop &>(dialog);
            // Press, drag and release follow the order of a real selection from (0, 0) to (80,
            // 40), and only then is the crop button pressed.
            crop.OnPreviewMouseDown(0, 0);
            crop.OnPreviewMouseDrag(80, 40);
            crop.OnPreviewMouseUp(80, 40);
            crop.cropButton->click();
            return int(QDialog::Accepted);
        });
        Choose(w, "mnuDepthCropConverted");
        // Only an upper limit is checked, as the drag is given in preview coordinates and not in
        // pixels of the 200 x 100 result.
        QVERIFY(w->pImage.width() < 200 && w->pImage.height() < 100);
        QCOMPARE(w->pImage.format(), QImage::Format_RGB32);
        // Cropping does not mark the result as unsaved: the flag is still as it was cleared above.
        QVERIFY(!w->isDirty);
    }

    void viewFullScreenShowsACopyOfTheResult()
    {
        class frmDepthmapAnaglyph *w = frmDepthmapAnaglyph();
        // Without a result the click must do nothing, so no viewer may appear.
        QTest::mouseClick(w->resultCanvas, Qt::LeftButton);
        QVERIFY(!frmViewFullScreenIfOpen());

        // Starts over with a new window; Settle() lets the closing finish before the next one is
        // asked for.
        w->close();
        Settle();
        w = ConvertedWindow();
        QTest::mouseClick(w->resultCanvas, Qt::LeftButton);
        QVERIFY(frmViewFullScreenIfOpen());
        QVERIFY(SamePixels(Module1::pFullScreen, w->pImage));
        // Equal pixels at different addresses mean a separate buffer, so changing one picture
        // cannot alter the other. constBits() is used because bits() would itself detach a shared
        // picture and hide the difference.
        QVERIFY(Module1::pFullScreen.constBits() != w->pImage.constBits());
    }

    // `isDirty` follows the outcome of the latest save, while the mark in the window's title is
    // left as it was.
    void saveStoresTheFlagAndLeavesTheMark()
    {
        class frmDepthmapAnaglyph *w = ConvertedWindow();
        const QString target = myDir.filePath(QStringLiteral("saved.png"));
        ui->expectSaveFile(target);
        Choose(w, "FileSavePicture");
        QVERIFY(QFile::exists(target));
        QVERIFY(!w->isDirty);
        QVERIFY(w->isWindowModified());
        // The dialog is offered the name built from the picture's file, not the name of the
        // target.
        QVERIFY(ui->log.last().startsWith(QStringLiteral("save: Scene Anaglyph")));

        // A cancelled save sets the flag again, even though the same result was stored a moment
        // ago.
        ui->expectSaveFile(QString());
        Choose(w, "FileSavePicture");
        QVERIFY(w->isDirty);
    }

    void printHelpAndPageSetupGoToTheirServices()
    {
        // A converted window is needed because printing is disabled until there is a result.
        class frmDepthmapAnaglyph *w = ConvertedWindow();
        ui->expectPageSetup(false);
        Choose(w, "mnuPageSetup");
        ui->expectPrint(false);
        Choose(w, "mnuPrint");
        ui->expectOpenUrl();
        Choose(w, "mnuSIDMHelp");
        // Beside the test program there is no help folder, so the fallback page opens.
        QCOMPARE(ui->urls.size(), 1);
    }

    // QtTest calls this first and then runs the test of the same name once for each row, with
    // init() and cleanup() around every run.
    void theCloseQuestion_data() { AddCloseQuestionRows(); }

    void theCloseQuestion()
    {
        // The window is built anew for each row. The lookup function is passed along with it, so
        // that the window can be looked up again after the close instead of relying on the
        // pointer.
        CheckCloseQuestion(ui, ConvertedWindow(), &frmDepthmapAnaglyphIfOpen, myDir, launcherShown,
                           QStringLiteral("Scene Anaglyph"));
    }

    void aSaveTheSystemRefusesIsToldAndKeepsTheResultUnsaved_data() { AddRefusedSaveRows(); }

    void aSaveTheSystemRefusesIsToldAndKeepsTheResultUnsaved()
    {
        // The same helper pattern as for the close question, with rows of their own for saves that
        // fail.
        CheckRefusedSave(ui, ConvertedWindow(), &frmDepthmapAnaglyphIfOpen, myDir, launcherShown);
    }

    void aQuitAsksAboutTheResultAndStopsOnCancel()
    {
        class frmDepthmapAnaglyph *w = ConvertedWindow();
        // Cancelling ends the quit: CloseAllForQuit() returns false and the very same window is
        // still open.
        ui->expectQuestion(UiServices::Answer::Cancel);
        QVERIFY(!WorkWindow::CloseAllForQuit());
        QCOMPARE(frmDepthmapAnaglyphIfOpen(), w);
        QVERIFY(Module1::gAppIsQuitting);

        // The second attempt asks again, as the result is still unsaved. This answer lets the
        // window go without a save dialog.
        ui->expectQuestion(UiServices::Answer::Alternate);
        QVERIFY(WorkWindow::CloseAllForQuit());
        QVERIFY(!frmDepthmapAnaglyphIfOpen());
        // Closing as part of a quit must not bring the launcher back, so the hook has not run at
        // all.
        QCOMPARE(launcherShown, 0);
    }

    void emptyAreasShowTheirPlaceholders()
    {
        class frmDepthmapAnaglyph *w = frmDepthmapAnaglyph();
        const auto painted = [](QWidget *canvas) {
            // Brought to RGB32 so that pixels can be compared directly with qRgb() values.
            return canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        // Leaves out the outermost pixels, because the black frame there would count as dark in
        // any area.
        const auto darkInside = [](const QImage &image) {
            int dark = 0;
            for (int y = 1; y < image.height() - 1; ++y)
                for (int x = 1; x < image.width() - 1; ++x)
                    dark += qGray(image.pixel(x, y)) < 128;
            return dark;
        };
        const QImage depth = painted(w->depthmapCanvas);
        QCOMPARE(depth.size(), QSize(320, 240));
        QCOMPARE(depth.pixel(0, 0), qRgb(0, 0, 0));
        QVERIFY(darkInside(depth) > 0); // "Click to load image."
        const QImage result = painted(w->resultCanvas);
        QCOMPARE(result.pixel(399, 299), qRgb(0, 0, 0));
        // The result area stays blank inside: it cannot be loaded by clicking, so it has no text
        // to show.
        QCOMPARE(darkInside(result), 0);

        w->SetupFromSingleImage(SolidPicture(100, 100, qRgb(0, 0, 0)), SolidPicture(320, 100, qRgb(200, 40, 40)),
                                QStringLiteral("Bay"));
        const QImage fitted = painted(w->pictureCanvas);
        // 320 x 100 is as wide as its area, so it shrinks one step to 304 x 95 and starts at y
        // 72.5. Row 72 is therefore still white, and the centre shows the picture.
        QCOMPARE(fitted.pixel(160, 72), qRgb(255, 255, 255));
        QCOMPARE(fitted.pixel(160, 120), qRgb(200, 40, 40));
        QCOMPARE(painted(w->depthmapCanvas).pixel(160, 120), qRgb(0, 0, 0));
    }

    void aCleanWindowClosesWithoutAskingAndANewOneStartsAfresh()
    {
        class frmDepthmapAnaglyph *w = frmDepthmapAnaglyph();
        // Moving an option alone does not make the window unsaved, so no question is queued for
        // the close.
        w->depthSlider->setValue(2);
        QVERIFY(w->close());
        QCOMPARE(launcherShown, 1);
        // Without waiting here, the next call could meet the window that is still going away.
        Settle();
        w = frmDepthmapAnaglyph();
        // Options last as long as their window: the 2 set above is gone and the creation value is
        // back.
        QCOMPARE(w->depthSlider->value(), 7);

        // A saved result closes without a question too.
        w = ConvertedWindow();
        ui->expectSaveFile(myDir.filePath(QStringLiteral("kept.png")));
        Choose(w, "FileSavePicture");
        QVERIFY(w->close());
    }
};

// Makes the program's entry point for this test class; the moc include below belongs to the
// Q_OBJECT above.
QUENDREL_TEST_MAIN(DepthmapAnaglyphTest)

#include "depthmap_anaglyph_qtest.moc"
