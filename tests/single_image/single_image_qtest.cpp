/*
 * Runs the single-image window through its real menus, buttons and close box, with scripted
 * answers in place of the system dialogs. An answer is queued before the command that asks for it,
 * since the command runs its dialog before returning. Most tests write a picture into a temporary
 * folder, open it, act on it, and then compare the window's fields, the dialog log or the files on
 * disk. Two pictures recur in the checks: the full one read from the file, and the shown one
 * derived from it by the zoom row. Cleanup closes the windows, so a test may leave them open.
 */
#include "support/PixelFixtures.h"
#include "support/ScriptedUiServices.h"
#include "support/ScriptedUiTest.h"
#include "support/TestEnvironment.h"
#include "support/WindowTestSupport.h"

#include "app/Module1.h"
#include "app_ui/MenuBarBuilder.h"
#include "app_ui/WorkWindow.h"
#include "picture_files/PictureFileIO.h"
#include "picture_ui/frmViewFullScreen.h"
#include "single_image/PictureCanvas.h"
#include "single_image/frmImageSize.h"
#include "single_image/frmSingleImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

/// The single-image window driven as a user would: menus, drops, the zoom popup, the close box.
class SingleImageTest : public ScriptedUiTest
{
    Q_OBJECT

private:
    // Holds the pictures a test opens and the files it saves.
    TestFolder myDir;
    // Counts the calls of the hook that runs after a work window has closed. A normal close must
    // raise it by one, a close during a quit must not.
    int launcherShown = 0;

    /// A picture file in the test folder whose pixels tell their place (format from the name).
    QString PictureFile(const QString &name, int width, int height, const char *format = "PNG")
    {
        const QString path = myDir.filePath(name);
        WritePictureFile(Pattern(width, height), path, format, 100);
        return path;
    }

    // Red follows x and green follows y, so a shift by one pixel changes the colour. The values
    // repeat after 256 pixels, which leaves shifts by a multiple of 256 unseen.
    static Picture Pattern(int width, int height)
    {
        return PictureOf(width, height, [](int x, int y) { return qRgb(x % 256, y % 256, (x + y) % 256); });
    }

    // The word class is needed because a function of the same name hides the type. That function
    // returns the window already open if there is one, so a second call in a test loads another
    // document into the same window.
    class frmSingleImage *OpenedWindow(const QString &file)
    {
        class frmSingleImage *w = frmSingleImage();
        ui->expectOpenFile(file);
        Choose(w, "mnuOpenPicture");
        return w;
    }

    // Qt keeps the place of the modified mark as [*] in the title text; without removing it no
    // comparison with the plain title would match.
    static QString Title(const QWidget *w) { return w->windowTitle().remove(QStringLiteral("[*]")); }

    static void CloseWindow()
    {
        if (class frmSingleImage *w = frmSingleImageIfOpen()) {
            // With the flag down the close asks nothing, so no scripted answer is needed.
            w->isDirty = false;
            w->close();
        }
        Settle();
    }

    /// Resizes the window's content as the user's drag would.
    static void ResizeContent(class frmSingleImage *w, QSize content)
    {
        // The menu bar is part of the window's height but not of the content, so its height is
        // added: content 700 needs 700 plus the bar.
        w->resize(content.width(), content.height() + w->menuBar()->sizeHint().height());
        // The new layout can arrive with later events, so this waits for it. On failure the macro
        // leaves only this helper, and the calling test runs on.
        QTRY_COMPARE(w->centralWidget()->size(), content);
    }

private slots:
    void init()
    {
        // The base set-up comes first; the counter and the hook belong to this class and are
        // renewed for each test function and data row.
        ScriptedUiTest::init();
        launcherShown = 0;
        WorkWindow::SetAfterClose([this] { ++launcherShown; });
    }

    void cleanup()
    {
        ui->lenient = true;
        ScriptedUiTest::cleanup();
        // The full-screen test leaves its viewer open, and a failed check leaves a test at once,
        // so closing is done here and not at the end of the tests.
        if (class frmViewFullScreen *viewer = frmViewFullScreenIfOpen())
            viewer->close();
        CloseWindow();
    }

    void aNewWindowHasNoDocumentAndOnlyThePictureFreeCommands()
    {
        class frmSingleImage *w = frmSingleImage();
        QCOMPARE(frmSingleImage(), w);
        QCOMPARE(Title(w), QStringLiteral("Single Image Anaglyph"));
        QCOMPARE(w->centralWidget()->size(), QSize(832, 700));
        QCOMPARE(w->minimumWidth(), 500);
        // The limit of 700 is for the content; the window's own minimum is higher by the menu bar.
        QCOMPARE(w->minimumHeight() - w->menuBar()->sizeHint().height(), 700);
        QCOMPARE(w->ContentMaximum(), QSize(32000, 32000));
        QCOMPARE(w->OriginalFileName, QStringLiteral("New Anaglyph Image"));
        QVERIFY(w->pImage.isNull());
        QVERIFY(!w->selectionToolsBox->isEnabled());
        QVERIFY(!w->fullScreenButton->isEnabled());
        QVERIFY(w->rectangleToolButton->isChecked());
        QVERIFY(!w->colorSelectButton->isEnabled());
        // The button is not hidden but placed left of its parent's visible area, so a visibility
        // check would not tell.
        QVERIFY(w->colorSelectButton->geometry().right() < 0);
        QVERIFY(w->convertButton->isEnabled());
        QVERIFY(w->printScaledBox->isEnabled());
        QVERIFY(w->glassesMenu->isEnabled());
        QCOMPARE(w->glassesMenu->count(), 6);
        QCOMPARE(w->glassesMenu->itemText(5), QStringLiteral("Gray Fill"));
        // isHidden asks about the widget's own state, so the answer does not depend on whether its
        // parents are on screen.
        QVERIFY(w->greySwatch->isHidden());
        QVERIFY(w->endSelectionHint->isHidden());
        QVERIFY(w->horizontalScrollBar->isHidden());
        QVERIFY(w->verticalScrollBar->isHidden());
        QCOMPARE(w->pictureCanvas->size(), QSize(644, 674));
        QVERIFY(w->pictureCanvas->acceptDrops());

        // The menu items take their state when this handler runs, so it must be called before they
        // are read, here and after opening a file.
        w->Event_EnableMenuItems();
        for (const char *on : {"mnuOpenPicture", "mnuPageSetup", "mnuDualImageClose", "mnuSIHelp"})
            QVERIFY2(MenuItem(w, on)->isEnabled(), on);
        for (const char *off :
             {"FileSavePicture", "mnuPrint", "mnuResizeImage", "mnuRevert", "mnuSendPictureToHiddenDepthmap",
              "EditUndoConvert", "mnuCrop", "mnuLoadSelection", "mnuSaveSelection"})
            QVERIFY2(!MenuItem(w, off)->isEnabled(), off);
    }

    void writingModifiedSetsTheTitleBarMarkWithTheFlag()
    {
        class frmSingleImage *w = frmSingleImage();
        // The setter changes the flag and the title bar mark together. Writing isDirty directly,
        // as CloseWindow does, bypasses the setter.
        w->setModified(true);
        QVERIFY(w->Modified());
        QVERIFY(w->isWindowModified());
        w->setModified(false);
        QVERIFY(!w->Modified());
        QVERIFY(!w->isWindowModified());
    }

    void theOptionsColumnFollowsItsControls()
    {
        class frmSingleImage *w = frmSingleImage();
        w->depthSlider->setValue(-7);
        QCOMPARE(w->depthValueLabel->text(), QStringLiteral("-7"));
        // Without a document the whole box is disabled, and isEnabled would be false in either
        // case. Asking relative to the box shows the slider's own state, which follows the feather
        // check box.
        QVERIFY(!w->featherSlider->isEnabledTo(w->selectionToolsBox));
        w->featherBox->setChecked(true);
        QVERIFY(w->featherSlider->isEnabledTo(w->selectionToolsBox));
        w->featherBox->setChecked(false);
        QVERIFY(!w->featherSlider->isEnabledTo(w->selectionToolsBox));
    }

    void toolButtonsStayDownAndOnlyOneIsDown()
    {
        class frmSingleImage *w = OpenedWindow(PictureFile(QStringLiteral("a.png"), 50, 40));
        QTest::mouseClick(w->lassoToolButton, Qt::LeftButton);
        QVERIFY(w->lassoToolButton->isChecked());
        QVERIFY(!w->rectangleToolButton->isChecked());
        // A second click on the pressed tool must not release it, or no tool would be selected.
        QTest::mouseClick(w->lassoToolButton, Qt::LeftButton);
        QVERIFY(w->lassoToolButton->isChecked());
        QVERIFY(!w->lineLassoToolButton->isChecked());
    }

    void openingAFileNamesTheWindowAndTheSave()
    {
        const QString file = PictureFile(QStringLiteral("holiday.final.jpg"), 120, 90, "JPEG");
        class frmSingleImage *w = OpenedWindow(file);
        QVERIFY(ui->log.last().startsWith(QStringLiteral("open: All Images")));
        QCOMPARE(Title(w), QStringLiteral("Single Image Anaglyph - holiday.final.jpg"));
        // The suggested save name stops at the first point, so holiday.final.jpg gives holiday,
        // while the title keeps the whole file name.
        QCOMPARE(w->OriginalFileName, QStringLiteral("holiday Anaglyph"));
        // This is the path that revert reads again later, so it has to change together with the
        // pictures.
        QCOMPARE(w->fOriginalPicture, file);
        QCOMPARE(w->pImage.size(), QSize(120, 90));
        QCOMPARE(w->pImageFull.size(), QSize(120, 90));
        QCOMPARE(w->pImage.format(), QImage::Format_RGB32);
        QVERIFY(w->selectionToolsBox->isEnabled());
        QVERIFY(w->fullScreenButton->isEnabled());
        QVERIFY(!w->isOpening);
        // The picture is smaller than the room beside the controls, so the canvas shrinks to it.
        QCOMPARE(w->pictureCanvas->size(), QSize(120, 90));
        QVERIFY(!w->isDirty);

        w->Event_EnableMenuItems();
        for (const char *on : {"FileSavePicture", "mnuPrint", "mnuResizeImage", "mnuRevert"})
            QVERIFY2(MenuItem(w, on)->isEnabled(), on);

        // A name without a point is the stem as a whole.
        ui->expectOpenFile(PictureFile(QStringLiteral("scan"), 20, 20));
        Choose(w, "mnuOpenPicture");
        QCOMPARE(w->OriginalFileName, QStringLiteral("scan Anaglyph"));
    }

    void aFileThatDoesNotDecodeLeavesTheDocument()
    {
        const QString file = PictureFile(QStringLiteral("good.png"), 60, 50);
        class frmSingleImage *w = OpenedWindow(file);
        const QString title = w->windowTitle();
        // The name promises a JPEG but the content is text, so the failure comes from decoding and
        // not from the choice of file.
        ui->expectOpenFile(myDir.TextFile(QStringLiteral("notes.jpg")));
        ui->expectMessage();
        Choose(w, "mnuOpenPicture");
        QCOMPARE(ui->messages.last(), QStringLiteral("2|Error opening picture."));
        QCOMPARE(w->windowTitle(), title);
        QCOMPARE(w->fOriginalPicture, file);
        QCOMPARE(w->pImage.size(), QSize(60, 50));
        QVERIFY(!w->isOpening);

        // An empty path stands for a cancelled dialog. No message is queued, since cancelling is
        // not an error, and the opening flag must be down again in this case too.
        ui->expectOpenFile(QString());
        Choose(w, "mnuOpenPicture");
        QCOMPARE(w->fOriginalPicture, file);
        QVERIFY(!w->isOpening);
    }

    void aClickOnTheEmptyCanvasOpensAPicture()
    {
        class frmSingleImage *w = frmSingleImage();
        ui->expectOpenFile(PictureFile(QStringLiteral("clicked.png"), 30, 30));
        // With no document a plain click on the canvas runs the same open dialog as the menu.
        QTest::mouseClick(w->pictureCanvas, Qt::LeftButton);
        QCOMPARE(w->pImage.size(), QSize(30, 30));
    }

    void zoomRowsShowTheDocumentReducedAndFullDetailAgain()
    {
        class frmSingleImage *w = OpenedWindow(PictureFile(QStringLiteral("big.png"), 1000, 800));
        const QList<QSize> shown = {{1000, 800}, {750, 600}, {500, 400}, {333, 266}, {250, 200}};
        // Row 0 comes last because it is the current row at the start, and choosing it then would
        // change nothing. Ending on it also shows that each step starts from the full picture:
        // going up from the 250 x 200 version could not restore the exact pixels compared below.
        for (int row : {1, 2, 3, 4, 0}) {
            w->zoomMenu->setCurrentIndex(row);
            QCOMPARE(w->pImage.size(), shown.at(row));
            QCOMPARE(w->pImageFull.size(), QSize(1000, 800));
            QCOMPARE(w->pictureCanvas->size(), shown.at(row));
        }
        QVERIFY(SamePixels(w->pImage, w->pImageFull));
    }

    void openingAtHalfZoomReturnsToFullSizeWithoutAZoomStep()
    {
        class frmSingleImage *w = OpenedWindow(PictureFile(QStringLiteral("first.png"), 400, 300));
        w->zoomMenu->setCurrentIndex(2);
        QCOMPARE(w->pImage.size(), QSize(200, 150));
        // A zoom step during the open would rebuild the shown picture from the first document.
        ui->expectOpenFile(PictureFile(QStringLiteral("second.png"), 300, 200));
        Choose(w, "mnuOpenPicture");
        // The popup goes back to row 0, and the new picture must be shown at 300 x 200, not at
        // half of it.
        QCOMPARE(w->zoomMenu->currentIndex(), 0);
        QCOMPARE(w->pImage.size(), QSize(300, 200));
        QVERIFY(SamePixels(w->pImage, Pattern(300, 200)));
        QCOMPARE(w->pictureCanvas->size(), QSize(300, 200));
    }

    void aScrollRangeOfOneHidesTheBar()
    {
        // The canvas is 832 - 188 = 644 wide, so these widths give ranges of 1 and 2, on either
        // side of the limit for showing the bar.
        for (const auto &[width, visible, maximum] : {std::tuple{645, false, 1}, std::tuple{646, true, 2}}) {
            class frmSingleImage *w = OpenedWindow(PictureFile(QStringLiteral("wide%1.png").arg(width), width, 100));
            // Opening fits the window to the picture, which would leave nothing to scroll; the
            // drag brings back the narrower canvas.
            ResizeContent(w, QSize(832, 700));
            QCOMPARE(w->pictureCanvas->width(), 644);
            QCOMPARE(w->horizontalScrollBar->isVisible(), visible);
            QCOMPARE(w->horizontalScrollBar->maximum(), maximum);
            QCOMPARE(w->horizontalScrollBar->value(), 0);
            QVERIFY(w->verticalScrollBar->isHidden());
        }
    }

    void dragNarrowerKeepsTheScrollValueWiderHidesTheBar()
    {
        class frmSingleImage *w = OpenedWindow(PictureFile(QStringLiteral("pan.png"), 1000, 100));
        ResizeContent(w, QSize(832, 700));
        w->horizontalScrollBar->setValue(100);
        // The canvas narrows from 644 to 512, so the range grows from 356 to 488 and the value 100
        // stays within it.
        ResizeContent(w, QSize(700, 700));
        QCOMPARE(w->horizontalScrollBar->maximum(), 1000 - 512);
        QCOMPARE(w->horizontalScrollBar->value(), 100);
        // Now there is room for 1112 columns, more than the picture's 1000. The canvas stops at
        // the picture's width, and the scroll value must return to 0 or the left part would stay
        // out of view with no bar to reach it.
        ResizeContent(w, QSize(1300, 700));
        QCOMPARE(w->pictureCanvas->width(), 1000);
        QVERIFY(w->horizontalScrollBar->isHidden());
        QCOMPARE(w->horizontalScrollBar->value(), 0);
    }

    void theCanvasShowsThePictureAtTheScrollOffset()
    {
        class frmSingleImage *w = OpenedWindow(PictureFile(QStringLiteral("paint.png"), 900, 100));
        ResizeContent(w, QSize(832, 700));
        w->horizontalScrollBar->setValue(37);
        // Converting to the format of the shown picture makes the raw pixel values comparable.
        const QImage painted = w->pictureCanvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(painted.size(), QSize(644, 100));
        QCOMPARE(painted.pixel(0, 5), w->pImage.pixel(37, 5));
        // Canvas column 643 at offset 37 is picture column 680. Checking the far corner as well as
        // the left edge catches a picture that is scaled instead of scrolled.
        QCOMPARE(painted.pixel(643, 99), w->pImage.pixel(680, 99));
    }

    void theWindowFitsThePictureOnTheScreen()
    {
        // The screen is set before the open, because the fit is computed while the picture is
        // being opened.
        ui->screen = QRect(0, 0, 1920, 1080);
        class frmSingleImage *w = OpenedWindow(PictureFile(QStringLiteral("pano.png"), 3000, 500));
        Settle();
        QCOMPARE(w->centralWidget()->size(), QSize(1900, 700));
        QCOMPARE(w->pos(), QPoint(10, 190));
        // The window was cut in width only, so it may be widened to 3000 + 188, where the whole
        // picture shows.
        QCOMPARE(w->ContentMaximum(), QSize(3188, 1080));
        QVERIFY(w->horizontalScrollBar->isVisible());
        QVERIFY(w->verticalScrollBar->isHidden());
        QCOMPARE(w->horizontalScrollBar->maximum(), 3000 - 1712);

        ui->expectOpenFile(PictureFile(QStringLiteral("small.png"), 100, 100));
        Choose(w, "mnuOpenPicture");
        Settle();
        QCOMPARE(w->centralWidget()->size(), QSize(500, 700));
        QCOMPARE(w->pictureCanvas->size(), QSize(100, 100));
        QVERIFY(w->horizontalScrollBar->isHidden());
        // The small picture puts the limit back to the screen; the wide maximum of the previous
        // document must not linger.
        QCOMPARE(w->ContentMaximum(), QSize(1920, 1080));
    }

    void dropsOpenTheFourKindsOnly()
    {
        // The decision rests on the name's ending, in either case of letters, and no file needs to
        // exist. The list is narrower than what the window can open: PNG files are refused as
        // drops but open through the menu throughout these tests.
        for (const char *accepted : {"a.jpg", "b.JPEG", "c.gif", "d.bmp", "e.pict"})
            QVERIFY2(PictureCanvas::IsDroppableFile(QLatin1String(accepted)), accepted);
        for (const char *refused : {"a.png", "b.tif", "c.tiff", "d.mpo", "e.jps", "noextension"})
            QVERIFY2(!PictureCanvas::IsDroppableFile(QLatin1String(refused)), refused);

        class frmSingleImage *w = frmSingleImage();
        ui->expectMessage();
        // A drop without a path is reported like a file that fails to open, and the window stays
        // without a document.
        w->OnCanvasDrop(QString());
        QCOMPARE(ui->messages.last(), QStringLiteral("2|Error opening picture."));
        QVERIFY(w->pImage.isNull());

        // The row is changed while there is no document, so the drop has to reset it just as the
        // menu command does.
        w->zoomMenu->setCurrentIndex(3);
        w->OnCanvasDrop(PictureFile(QStringLiteral("dropped.jpg"), 80, 60, "JPEG"));
        QCOMPARE(Title(w), QStringLiteral("Single Image Anaglyph - dropped.jpg"));
        QCOMPARE(w->zoomMenu->currentIndex(), 0);
        QCOMPARE(w->pImage.size(), QSize(80, 60));
    }

    void closingAsksOnlyWithAnUnsavedConversion_data()
    {
        QTest::addColumn<bool>("dirty");
        QTest::addColumn<int>("answer"); // -1: not asked
        QTest::addColumn<QString>("savePath");
        QTest::addColumn<bool>("closes");
        // The rows cover each way out of the question. An empty path with the save answer means
        // that the save dialog was cancelled, and then the window has to stay, since the
        // conversion would be lost.
        QTest::newRow("clean") << false << -1 << QString() << true;
        QTest::newRow("discard") << true << int(UiServices::Answer::Alternate) << QString() << true;
        QTest::newRow("cancel") << true << int(UiServices::Answer::Cancel) << QString() << false;
        QTest::newRow("save cancelled") << true << int(UiServices::Answer::Action) << QString() << false;
        QTest::newRow("saved") << true << int(UiServices::Answer::Action) << QStringLiteral("kept.png") << true;
    }
    void closingAsksOnlyWithAnUnsavedConversion()
    {
        QFETCH(bool, dirty);
        QFETCH(int, answer);
        QFETCH(QString, savePath);
        QFETCH(bool, closes);
        class frmSingleImage *w = OpenedWindow(PictureFile(QStringLiteral("doc.png"), 40, 30));
        w->setModified(dirty);
        // Nothing is queued for the clean row, since a close without changes has no question to
        // answer.
        if (answer >= 0)
            ui->expectQuestion(UiServices::Answer(answer));
        // Choosing to save leads to a second dialog, so its answer must be waiting as well before
        // close is called.
        if (answer == int(UiServices::Answer::Action))
            ui->expectSaveFile(savePath.isEmpty() ? QString() : myDir.filePath(savePath));
        QCOMPARE(w->close(), closes);
        // Pending events are handled before asking whether the window is gone.
        Settle();
        QCOMPARE(frmSingleImageIfOpen() == nullptr, closes);
        QCOMPARE(launcherShown, closes ? 1 : 0);
        if (answer >= 0)
            QVERIFY(
                ui->log.contains(QStringLiteral("question: Save Anaglyph [Save Anaglyph|Discard Anaglyph|Cancel]")));
        if (!savePath.isEmpty()) {
            QVERIFY(ui->log.last().startsWith(QStringLiteral("save: doc Anaglyph ")));
            // Reading the file back shows that the save was finished and not merely offered before
            // the window closed.
            QCOMPARE(LoadPicture(myDir.filePath(savePath)).size(), QSize(40, 30));
        }
    }

    void aQuitCancelledInTheQuestionKeepsTheWindowADiscardDoesNotShowTheLauncher()
    {
        class frmSingleImage *w = OpenedWindow(PictureFile(QStringLiteral("quit.png"), 40, 30));
        w->setModified(true);
        ui->expectQuestion(UiServices::Answer::Cancel);
        // One refusal stops the whole quit and the window stays. The second attempt must ask
        // again, as the first left the document unsaved.
        QVERIFY(!WorkWindow::CloseAllForQuit());
        QCOMPARE(frmSingleImageIfOpen(), w);
        QVERIFY(Module1::gAppIsQuitting);
        ui->expectQuestion(UiServices::Answer::Alternate);
        QVERIFY(WorkWindow::CloseAllForQuit());
        Settle();
        QVERIFY(!frmSingleImageIfOpen());
        // The hook is held back while quitting; otherwise the launcher would appear as the program
        // ends.
        QCOMPARE(launcherShown, 0);
    }

    // Qt Test pairs this slot with the next one by the _data ending, so the two names must change
    // together.
    void aSaveTheSystemRefusesIsToldAndKeepsTheConversionUnsaved_data() { AddRefusedSaveRows(); }

    void aSaveTheSystemRefusesIsToldAndKeepsTheConversionUnsaved()
    {
        class frmSingleImage *w = OpenedWindow(PictureFile(QStringLiteral("refused.png"), 40, 30));
        w->setModified(true);
        CheckRefusedSave(ui, w, &frmSingleImageIfOpen, myDir, launcherShown);
    }

    void saveWritesTheShownPictureAndAFailedSaveMarksTheDocument()
    {
        class frmSingleImage *w = OpenedWindow(PictureFile(QStringLiteral("trip.final.png"), 200, 100));
        // The cancelled save raises the flag although nothing was converted, but leaves the title
        // bar mark alone. The two can therefore differ, unlike after setModified.
        ui->expectSaveFile(QString());
        Choose(w, "FileSavePicture");
        QVERIFY(w->isDirty);
        QVERIFY(!w->isWindowModified());

        w->zoomMenu->setCurrentIndex(2);
        const QString out = myDir.filePath(QStringLiteral("half.png"));
        ui->expectSaveFile(out);
        Choose(w, "FileSavePicture");
        QVERIFY(ui->log.last().startsWith(QStringLiteral("save: trip Anaglyph ")));
        QVERIFY(!w->isDirty);
        // At row 2 the file gets 100 x 50, half of the document: a save writes what is shown, not
        // the full picture.
        QCOMPARE(LoadPicture(out).size(), QSize(100, 50));
    }

    void printAndPageSetupUseTheShownPicture()
    {
        class frmSingleImage *w = OpenedWindow(PictureFile(QStringLiteral("print.png"), 40, 30));
        ui->expectPageSetup(false);
        Choose(w, "mnuPageSetup");
        ui->expectPrint(false);
        Choose(w, "mnuPrint");
    }

    void revertReadsTheFileAgainAtTheCurrentZoom()
    {
        const QString file = PictureFile(QStringLiteral("orig.png"), 400, 200);
        class frmSingleImage *w = OpenedWindow(file);
        w->zoomMenu->setCurrentIndex(2);
        // Another picture is written under the same path, so a revert that used the copy in memory
        // would be noticed by its size.
        WritePictureFile(SolidPicture(300, 100, qRgb(9, 9, 9)), file, "PNG");
        Choose(w, "mnuRevert");
        QCOMPARE(w->pImageFull.size(), QSize(300, 100));
        // The zoom row survives a revert, unlike an open: 300 x 100 from the file is shown at
        // half, 150 x 50.
        QCOMPARE(w->pImage.size(), QSize(150, 50));
        QCOMPARE(w->zoomMenu->currentIndex(), 2);
        QCOMPARE(w->pictureCanvas->size(), QSize(150, 50));
        w->zoomMenu->setCurrentIndex(0);
        QVERIFY(SamePixels(w->pImage, SolidPicture(300, 100, qRgb(9, 9, 9))));
    }

    void aRevertThatCannotReadTheFileKeepsThePicture()
    {
        const QString file = PictureFile(QStringLiteral("gone.png"), 70, 50);
        class frmSingleImage *w = OpenedWindow(file);
        // With the file gone the read fails, and both pictures must stay as they were; replacing
        // one before the read succeeds would leave them out of step.
        QVERIFY(QFile::remove(file));
        ui->expectMsgBox();
        Choose(w, "mnuRevert");
        QCOMPARE(ui->messages.last(), QStringLiteral("msgbox|Error reverting image."));
        QCOMPARE(w->pImage.size(), QSize(70, 50));
        QCOMPARE(w->pImageFull.size(), QSize(70, 50));
    }

    void resizeImageMakesTheResultADocumentKeptInATemporaryFile()
    {
        const QString file = PictureFile(QStringLiteral("source.png"), 400, 300);
        class frmSingleImage *w = OpenedWindow(file);
        const QString title = w->windowTitle();
        const auto resizeTo = [&](const QString &width) {
            // The lambda plays the user while the dialog is up and returns its result. The cast
            // relies on this command opening no other kind of dialog.
            ui->expectModal([&](QDialog &dialog) {
                auto &sizer = static_cast<frmImageSize &>(dialog);
                // The box is ticked before the width is set, so that the height follows: 200 of
                // 400 makes 150 of 300.
                sizer.keepProportionsBox->setChecked(true);
                sizer.widthField->setText(width);
                sizer.resizeButton->click();
                return sizer.result();
            });
            Choose(w, "mnuResizeImage");
        };
        resizeTo(QStringLiteral("200"));
        QCOMPARE(w->pImage.size(), QSize(200, 150));
        QCOMPARE(w->pImageFull.size(), QSize(200, 150));
        // The result is a new document for saving, so the suggested name falls back to the
        // default, yet the title still names the file it came from.
        QCOMPARE(w->OriginalFileName, QStringLiteral("New Anaglyph Image"));
        QCOMPARE(w->windowTitle(), title);
        // The path now leads to a temporary file with the resized picture, which gives revert
        // something to read.
        const QString kept = w->fOriginalPicture;
        QVERIFY(kept != file);
        QCOMPARE(LoadPicture(kept).size(), QSize(200, 150));

        // Revert comes back to the resized picture, not to the file opened before.
        w->zoomMenu->setCurrentIndex(0);
        Choose(w, "mnuRevert");
        QCOMPARE(w->pImage.size(), QSize(200, 150));

        // A second resize replaces our temporary file; an open replaces it with the user's, which stays.
        resizeTo(QStringLiteral("100"));
        QVERIFY(!QFile::exists(kept));
        const QString second = w->fOriginalPicture;
        QVERIFY(QFile::exists(second));
        ui->expectOpenFile(file);
        Choose(w, "mnuOpenPicture");
        QVERIFY(!QFile::exists(second));
        QVERIFY(QFile::exists(file));

        // Closing deletes our temporary file, never the user's.
        resizeTo(QStringLiteral("50"));
        // The path is copied before the close, because w must not be used once the window has
        // gone.
        const QString third = w->fOriginalPicture;
        QVERIFY(QFile::exists(third));
        w->close();
        Settle();
        QVERIFY(!QFile::exists(third));
        QVERIFY(QFile::exists(file));
    }

    void resizeImageCancelledOrClosedChangesNothing()
    {
        const QString file = PictureFile(QStringLiteral("stay.png"), 90, 60);
        class frmSingleImage *w = OpenedWindow(file);
        ui->expectModal([](QDialog &dialog) {
            static_cast<frmImageSize &>(dialog).cancelButton->click();
            return dialog.result();
        });
        Choose(w, "mnuResizeImage");
        ui->expectModal([](QDialog &dialog) {
            // QDialog treats a close as a rejection only while it is visible, so it is shown
            // first.
            dialog.show();
            dialog.close();
            return dialog.result();
        });
        Choose(w, "mnuResizeImage");
        QCOMPARE(w->fOriginalPicture, file);
        QCOMPARE(w->pImage.size(), QSize(90, 60));
        QCOMPARE(Title(w), QStringLiteral("Single Image Anaglyph - stay.png"));
    }

    void aPictureFromMemoryThatCannotBeKeptIsNotTaken()
    {
        const QString file = PictureFile(QStringLiteral("here.png"), 90, 60);
        class frmSingleImage *w = OpenedWindow(file);
        const QByteArray temporaryFolder = qgetenv("TMPDIR");
        // Qt takes the temporary folder from this variable on Unix, so a folder that does not
        // exist makes keeping the resized picture fail.
        qputenv("TMPDIR", myDir.filePath(QStringLiteral("no such folder")).toLocal8Bit());
        ui->expectModal([](QDialog &dialog) {
            auto &sizer = static_cast<frmImageSize &>(dialog);
            sizer.widthField->setText(QStringLiteral("45"));
            sizer.resizeButton->click();
            return sizer.result();
        });
        ui->expectMessage();
        Choose(w, "mnuResizeImage");
        // Restored before the first check, because a failing check returns at once and would leave
        // the broken folder to the tests that follow.
        qputenv("TMPDIR", temporaryFolder);
        QVERIFY2(!ui->messages.isEmpty(), qPrintable(ui->report()));
        QCOMPARE(ui->messages.last(), QStringLiteral("2|Error opening picture."));
        // The resized picture is dropped when it cannot be kept: taking it without a file would
        // leave revert with the wrong one.
        QCOMPARE(w->fOriginalPicture, file);
        QCOMPARE(w->pImage.size(), QSize(90, 60));
    }

    void viewFullScreenShowsACopyOfTheShownPicture()
    {
        class frmSingleImage *w = OpenedWindow(PictureFile(QStringLiteral("full.png"), 200, 100));
        w->zoomMenu->setCurrentIndex(2);
        w->fullScreenButton->click();
        // At half zoom the viewer gets 100 x 50, the shown picture and not the full one.
        QCOMPARE(Module1::pFullScreen.size(), QSize(100, 50));
        QVERIFY(frmViewFullScreenIfOpen());
    }
};

// The include below is needed because a class with Q_OBJECT in a source file has its generated
// code compiled along with that file.
QUENDREL_TEST_MAIN(SingleImageTest)
#include "single_image_qtest.moc"
