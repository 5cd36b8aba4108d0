/*
 * Drives the stereo-pair window and checks the pictures it holds, its title, suggested save name,
 * unsaved state and painted pixels. Dialog answers are scripted: a test queues the expected dialog
 * first and then triggers the command that shows it, so the order of expect calls and actions
 * matters. A pair of equal size converts as soon as its second side loads; two separately loaded
 * sides of different sizes are padded and converted later by a timer, which is why some tests
 * wait. Tests share one temporary folder, while init and cleanup reset the launcher count and
 * close the windows in between.
 */
#include "support/OpenStepThreads.h"
#include "support/OversizedPictures.h"
#include "support/PixelFixtures.h"
#include "support/ScriptedUiServices.h"
#include "support/ScriptedUiTest.h"
#include "support/TestEnvironment.h"
#include "support/WindowTestSupport.h"

#include "app/Module1.h"
#include "app_ui/MenuBarBuilder.h"
#include "app_ui/WindowWork.h"
#include "app_ui/WorkWindow.h"
#include "picture/ConvertErrorDrawing.h"
#include "picture/ShippedPictures.h"
#include "picture_files/PictureFileIO.h"
#include "picture_ui/frmViewFullScreen.h"
#include "stereo_pair/DualConverter.h"
#include "stereo_pair/PreviewCanvas.h"
#include "stereo_pair/StereoPairTestSupport.h"
#include "stereo_pair/frmDualImages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSemaphore>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

/// The stereo-pair window driven as a user would: menus, clicks on the previews, drops, the close box.
class DualImagesTest : public ScriptedUiTest
{
    Q_OBJECT

private:
    // Qt Test runs all test functions on one object, so files written by earlier tests or data
    // rows may still lie here. A check on the folder's contents has to compare with a listing
    // taken beforehand.
    TestFolder myDir;
    /// How often a closing work window called on the launcher, which the top of the program installs.
    int launcherShown = 0;

    /// A PNG file of one colour in the test folder.
    QString Png(const QString &name, int width, int height, QRgb colour = qRgb(200, 40, 40))
    {
        return myDir.Png(name, SolidPicture(width, height, colour));
    }

    // The word "class" is needed because a function of the same name hides the type. The answer is
    // queued before the command, since the dialog is asked for while the command runs; an empty
    // file name plays the cancelled dialog.
    void OpenLeft(class frmDualImages *w, const QString &file)
    {
        ui->expectOpenFile(file);
        Choose(w, "mnuOpenLeftPicture");
    }

    // Works like OpenLeft for the other side. When the left side already holds a picture of the
    // same size, the conversion has finished by the time this returns.
    void OpenRight(class frmDualImages *w, const QString &file)
    {
        ui->expectOpenFile(file);
        Choose(w, "mnuOpenRightPicture");
    }

    /// A window with a converted pair of two equal pictures.
    class frmDualImages *ConvertedWindow()
    {
        // Left goes first and right second: the title then names L.png, while the suggested save
        // name comes from the last chosen file and reads "R Anaglyph". Tests below rely on both.
        // Equal sizes keep the timer out of it, so the result is there on return and the window
        // counts as unsaved.
        class frmDualImages *w = frmDualImages();
        OpenLeft(w, Png(QStringLiteral("L.png"), 40, 30));
        OpenRight(w, Png(QStringLiteral("R.png"), 40, 30, qRgb(20, 40, 220)));
        return w;
    }

    // windowTitle() returns Qt's "[*]" placeholder for the unsaved mark as it was set, so it is
    // taken out before comparing. A file name that holds the same characters would lose them too.
    static QString Title(const QWidget *w) { return w->windowTitle().remove(QStringLiteral("[*]")); }

private slots:
    // Runs before each test function and each data row, so a launcher count never carries over
    // from one row to the next.
    void init()
    {
        ScriptedUiTest::init();
        launcherShown = 0;
        WorkWindow::SetAfterClose([this] { ++launcherShown; });
    }

    // Qt Test calls this after a failed test as well, so a window left open by an early return
    // does not reach the next test, which expects frmDualImages() to give it a fresh one.
    void cleanup()
    {
        ScriptedUiTest::cleanup();
        if (class frmViewFullScreen *viewer = frmViewFullScreenIfOpen())
            viewer->close();
        CloseDualImages();
    }

    void aNewWindowStartsEmptyWithOnlyThePictureFreeCommandsOn()
    {
        class frmDualImages *w = frmDualImages();
        QCOMPARE(Title(w), QStringLiteral("Dual Images"));
        QCOMPARE(w->OriginalFileName, QStringLiteral("New Anaglyph Image"));
        QCOMPARE(w->CompressionQuality, 100);
        QCOMPARE(w->centralWidget()->size(), QSize(840, 582));
        // In the middle of the screen, give or take the frame the platform adds.
        QVERIFY((w->geometry().center() - w->screen()->availableGeometry().center()).manhattanLength() <= 8);
        QCOMPARE(w->horizontalOffsetSlider->minimum(), -400);
        QCOMPARE(w->verticalOffsetSlider->maximum(), 400);
        QCOMPARE(w->verticalOffsetSlider->orientation(), Qt::Vertical);
        QCOMPARE(w->verticalOffsetSlider->geometry(), QRect(352, 230, 24, 294));
        QVERIFY(w->leftPictureCanvas->acceptDrops());
        QVERIFY(w->rightPictureCanvas->acceptDrops());
        QVERIFY(!w->convertedPictureCanvas->acceptDrops());
        QVERIFY(!w->fullScreenButton->isEnabled());
        QVERIFY(!w->channelMenu->isEnabled());
        QCOMPARE(w->glassesMenu->count(), 11);
        QCOMPARE(w->glassesMenu->itemText(1), QStringLiteral("Yellow / Blue  (Left Eye Yellow)"));
        // Brings the enabled state of the commands up to date by hand, as no menu is opened here.
        w->Event_EnableMenuItems();
        for (const char *off : {"FileSavePicture", "mnuPrint", "mnuDILeftandRightImages"})
            QVERIFY2(!MenuItem(w, off)->isEnabled(), off);
        for (const char *on : {"mnuDualCropConverted", "RotateLeftImagexDegrees", "RotateRightImagexDegrees",
                               "mnuDISwapImages", "mnuPageSetup", "FileCompressionQuality"})
            QVERIFY2(MenuItem(w, on)->isEnabled(), on);
        // Ctrl+S and Ctrl+P do nothing: the scripted user would report a save or print dialog.
        w->activateWindow();
        // Window shortcuts reach only the active window, so without this wait the key presses
        // could be lost and the check that nothing happens would pass for the wrong reason.
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_P, Qt::ControlModifier);
        QVERIFY(w->pImage.isNull());

        // With a result the same keys save and print.
        ui->expectOpenFile(Png(QStringLiteral("L.png"), 40, 30));
        // Both answers are queued together and used up in order by the two clicks. The sizes
        // match, so the second click leaves a converted result for the keys below.
        ui->expectOpenFile(Png(QStringLiteral("R.png"), 40, 30));
        QTest::mouseClick(w->leftPictureCanvas, Qt::LeftButton);
        QTest::mouseClick(w->rightPictureCanvas, Qt::LeftButton);
        // An empty name cancels the save. It is enough to show that the key now reaches the save
        // dialog, and no file is written.
        ui->expectSaveFile(QString());
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        ui->expectPageSetup(false); // the first print of a run asks for the page setup first
        ui->expectPrint(false);
        QTest::keyClick(w, Qt::Key_P, Qt::ControlModifier);
    }

    /// Pixels of a canvas as painted: its own paint handler, nothing cached on screen.
    static QImage Painted(QWidget *canvas) { return canvas->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Leaves out the one-pixel border, so the black frame does not count. A total above zero shows
    // that something was drawn on the canvas without tying the test to a font or to exact glyph
    // positions.
    static int DarkPixelsInside(const QImage &painted)
    {
        int dark = 0;
        for (int y = 1; y < painted.height() - 1; ++y)
            for (int x = 1; x < painted.width() - 1; ++x)
                dark += qGray(painted.pixel(x, y)) < 128;
        return dark;
    }

    // Paints both states of a side, empty and filled, plus the empty result area. Pixels are read
    // at the corners and just on either side of each expected edge, so a shift by one pixel fails.
    void previewsPaintByTheRuleAndEndWithTheFrame()
    {
        class frmDualImages *w = frmDualImages();
        const QRgb white = qRgb(255, 255, 255);
        const QRgb black = qRgb(0, 0, 0);

        // Empty sides invite a click; the empty result area is plain white.
        QImage left = Painted(w->leftPictureCanvas);
        QCOMPARE(left.size(), QSize(320, 240));
        QCOMPARE(left.pixel(0, 0), black);
        QCOMPARE(left.pixel(319, 239), black);
        QCOMPARE(left.pixel(5, 5), white);
        QVERIFY(DarkPixelsInside(left) > 0);
        const QImage result = Painted(w->convertedPictureCanvas);
        QCOMPARE(result.pixel(0, 0), black);
        QCOMPARE(result.pixel(439, 329), black);
        QCOMPARE(DarkPixelsInside(result), 0);

        // 200 x 100 keeps its size at (60, 70) on white; 320 x 240 fills the canvas with no white.
        const QRgb red = qRgb(200, 40, 40);
        const QRgb blue = qRgb(20, 40, 220);
        OpenLeft(w, Png(QStringLiteral("Small.png"), 200, 100, red));
        left = Painted(w->leftPictureCanvas);
        // On the 320 x 240 canvas the margins are (320 - 200) / 2 = 60 and (240 - 100) / 2 = 70.
        // Red therefore covers 60 to 259 across and 70 to 169 down, and columns 59 and 260 are the
        // first white ones.
        QCOMPARE(left.pixel(60, 70), red);
        QCOMPARE(left.pixel(259, 169), red);
        QCOMPARE(left.pixel(59, 70), white);
        QCOMPARE(left.pixel(260, 169), white);
        QCOMPARE(left.pixel(0, 120), black);
        OpenRight(w, Png(QStringLiteral("Fill.png"), 320, 240, blue));
        const QImage right = Painted(w->rightPictureCanvas);
        QCOMPARE(right.pixel(1, 1), blue);
        QCOMPARE(right.pixel(318, 238), blue);
        // The picture covers the whole canvas, so black at its edge shows that the frame is
        // painted after the picture and over it.
        QCOMPARE(right.pixel(319, 120), black);
    }

    void theWindowGrowsWithItsAnchorsAndNotBelowItsBuiltSize()
    {
        class frmDualImages *w = frmDualImages();
        // The window grows by 160 x 118 from its built 840 x 582. The result canvas takes all of
        // it, from 440 x 330 to 600 x 448, and the vertical slider goes from 294 to 294 + 118 =
        // 412 high, while the left preview keeps its place and size.
        w->centralWidget()->resize(1000, 700);
        QCOMPARE(w->convertedPictureCanvas->size(), QSize(600, 448));
        QCOMPARE(w->convertedCaption->width(), 601);
        QCOMPARE(w->horizontalOffsetSlider->geometry(), QRect(381, 657, 559, 23));
        QCOMPARE(w->verticalOffsetSlider->height(), 412);
        QCOMPARE(w->horizontalOffsetLabel->pos(), QPoint(949, 654));
        QCOMPARE(w->fullScreenButton->x(), 847);
        QCOMPARE(w->sizeWarningCanvas->x(), 955);
        QCOMPARE(w->leftPictureCanvas->geometry(), QRect(20, 41, 320, 240));
        QCOMPARE(w->centralWidget()->minimumSize(), QSize(840, 582));
    }

    // For plain pictures the title follows the left side only, whichever way the file arrives. The
    // save name follows files chosen in a dialog, on either side, and is left alone by a drop.
    void loadPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("setsTitle");
        QTest::addColumn<bool>("setsSaveName");
        QTest::newRow("menu, left") << "menu" << true << true << true;
        QTest::newRow("click, left") << "click" << true << true << true;
        QTest::newRow("drop, left") << "drop" << true << true << false;
        QTest::newRow("menu, right") << "menu" << false << false << true;
        QTest::newRow("click, right") << "click" << false << false << true;
        QTest::newRow("drop, right") << "drop" << false << false << false;
    }

    void loadPaths()
    {
        QFETCH(QString, path);
        QFETCH(bool, left);
        QFETCH(bool, setsTitle);
        QFETCH(bool, setsSaveName);
        class frmDualImages *w = frmDualImages();
        // Offsets other than zero are set first; otherwise a left load that resets them could not
        // be told from a right load that keeps them.
        w->horizontalOffsetSlider->setValue(25);
        w->verticalOffsetSlider->setValue(-10);
        const QString file = Png(QStringLiteral("Scene.one.png"), 1000, 750);
        PreviewCanvas *canvas = left ? w->leftPictureCanvas : w->rightPictureCanvas;
        if (path == QLatin1String("menu")) {
            left ? OpenLeft(w, file) : OpenRight(w, file);
        } else if (path == QLatin1String("click")) {
            ui->expectOpenFile(file);
            QTest::mouseClick(canvas, Qt::LeftButton);
        } else {
            // The handler gets the path directly. How a path is taken out of the dropped data is
            // checked on its own in the next test.
            left ? w->OnLeftCanvasDrop(file) : w->OnRightCanvasDrop(file);
        }
        QCOMPARE((left ? w->pLeft : w->pRight).size(), QSize(1000, 750));
        QVERIFY((left ? w->pRight : w->pLeft).isNull());
        QCOMPARE(left ? w->fLeft : w->fRight, file);
        QCOMPARE(Title(w), setsTitle ? QStringLiteral("Dual Images - Scene.one.png") : QStringLiteral("Dual Images"));
        // The name has two dots on purpose: "Scene.one.png" gives "Scene Anaglyph", so the save
        // name is cut at the first dot, while the title shows the whole file name.
        QCOMPARE(w->OriginalFileName,
                 setsSaveName ? QStringLiteral("Scene Anaglyph") : QStringLiteral("New Anaglyph Image"));
        // A new left picture refits the sliders (1000 x 750 on 440 x 330) and sets both offsets to 0.
        QCOMPARE(w->XAlignment, left ? 0 : 25);
        QCOMPARE(w->YAlignment, left ? 0 : -10);
        QCOMPARE(w->horizontalOffsetSlider->maximum(), left ? 136 : 400);
        // A positive offset is shown with a plus sign and zero without one. After a right load the
        // label still shows the 25 set above.
        QCOMPARE(w->horizontalOffsetLabel->text(), left ? QStringLiteral("0") : QStringLiteral("+25"));
        QVERIFY(w->pImage.isNull()); // one side only: nothing converted
        QVERIFY(w->fullScreenButton->isEnabled());
    }

    // Only the first item counts, and anything but a local file there gives an empty path. The
    // drop handlers can therefore be called with an empty path, which the end of the next test
    // covers.
    void aDropHandsOverItsFirstItemWhenItIsALocalFile()
    {
        QMimeData three;
        three.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.jpg")),
                       QUrl::fromLocalFile(QStringLiteral("/tmp/b.jpg")),
                       QUrl::fromLocalFile(QStringLiteral("/tmp/c.jpg"))});
        QCOMPARE(PreviewCanvas::DroppedFile(three), QStringLiteral("/tmp/a.jpg"));
        QMimeData remote;
        remote.setUrls({QUrl(QStringLiteral("https://example.org/a.jpg"))});
        QVERIFY(PreviewCanvas::DroppedFile(remote).isEmpty());
        QMimeData text;
        text.setText(QStringLiteral("words"));
        QVERIFY(PreviewCanvas::DroppedFile(text).isEmpty());
    }

    // Sends the same text file in by dialog and by drop. The side is emptied and its path
    // recorded, but title and save name react differently by route, and the earlier result stays
    // in place throughout.
    void aFileThatDoesNotDecodeEmptiesItsSideAndSaysSo()
    {
        class frmDualImages *w = ConvertedWindow();
        // Kept for its cache key: an equal key later means the very same picture data, so no
        // conversion has replaced the result in the meantime.
        const Picture result = w->pImage;
        const QString text = myDir.TextFile(QStringLiteral("notes.txt"));

        ui->expectOpenFile(text);
        ui->expectMessage();
        Choose(w, "mnuOpenLeftPicture");
        QVERIFY(w->pLeft.isNull());
        QCOMPARE(w->fLeft, text);
        // A failed left load through the dialog records the path in fLeft but moves neither the
        // title nor the save name, which still come from L.png and R.png.
        QCOMPARE(Title(w), QStringLiteral("Dual Images - L.png"));
        QCOMPARE(w->OriginalFileName, QStringLiteral("R Anaglyph"));
        QCOMPARE(w->pImage.cacheKey(), result.cacheKey());
        QCOMPARE(ui->messages.last(), QStringLiteral("2|Error opening picture."));

        ui->expectOpenFile(text);
        ui->expectMessage();
        Choose(w, "mnuOpenRightPicture");
        QVERIFY(w->pRight.isNull());
        // On the right side the save name does change although the file failed to load:
        // "notes.txt" gives "notes Anaglyph".
        QCOMPARE(w->OriginalFileName, QStringLiteral("notes Anaglyph"));

        ui->expectMessage();
        w->OnLeftCanvasDrop(text);
        // A drop on the left puts the new file name in the title even though the file did not
        // load, unlike the dialog route above.
        QCOMPARE(Title(w), QStringLiteral("Dual Images - notes.txt"));
        QCOMPARE(w->pImage.cacheKey(), result.cacheKey());

        ui->expectMessage();
        w->OnRightCanvasDrop(QString()); // a drop that carries no file
    }

    // The empty names stand for a user who cancels, by menu on both sides and by a click on the
    // left preview. The unchanged cache key shows that no new conversion ran either.
    void aCancelledOpenDialogChangesNothing()
    {
        class frmDualImages *w = ConvertedWindow();
        const qint64 result = w->pImage.cacheKey();
        OpenLeft(w, QString());
        OpenRight(w, QString());
        ui->expectOpenFile(QString());
        QTest::mouseClick(w->leftPictureCanvas, Qt::LeftButton);
        QCOMPARE(w->pImage.cacheKey(), result);
        QCOMPARE(w->fLeft, myDir.filePath(QStringLiteral("L.png")));
        QCOMPARE(w->pLeft.size(), QSize(40, 30));
    }

    // Each control converts before its signal returns, so sizes can be compared right after the
    // click. The pair goes from 40 x 30 to 80 x 30, then 80 x 60, and the side-by-side choice puts
    // two such views next to each other for 160 x 60.
    void theOptionsConvertAtOnce()
    {
        class frmDualImages *w = ConvertedWindow();
        QVERIFY(w->isDirty);
        QVERIFY(w->isWindowModified());
        QCOMPARE(w->pImage.size(), QSize(40, 30));
        w->doubleWidthBox->click();
        QCOMPARE(w->pImage.size(), QSize(80, 30));
        w->doubleHeightBox->click();
        QCOMPARE(w->pImage.size(), QSize(80, 60));
        w->glassesMenu->setCurrentIndex(5); // side by side, full
        QCOMPARE(w->pImage.size(), QSize(160, 60));
        w->horizontalOffsetSlider->setValue(3);
        w->blackAndWhiteBox->click();
        QVERIFY(w->channelMenu->isEnabled());
        const qint64 allChannels = w->pImage.cacheKey();
        w->channelMenu->setCurrentIndex(2); // "Green Channel"
        // A new key only proves that a new picture was made. Whether its pixels are right is
        // settled by the comparison with a direct conversion below.
        QVERIFY(w->pImage.cacheKey() != allChannels);
        // The result is what the conversion makes of the options as the controls hold them.
        DualConvertOptions options;
        // Fields not set here keep their defaults, which must agree with the controls this test
        // leaves alone. A changed default on one side only would make the comparison fail.
        options.xAlignment = 3;
        options.doubleWidth = true;
        options.doubleHeight = true;
        options.blackAndWhite = true;
        options.channel = 2;
        options.glasses = 5;
        QCOMPARE(w->pImage, DualConverter().Convert(w->pLeft, w->pRight, options));
        w->blackAndWhiteBox->click();
        QVERIFY(!w->channelMenu->isEnabled());
        // Only the black-and-white flag goes back; the channel stays at 2 in the options, and the
        // window's result has to match with that value.
        options.blackAndWhite = false;
        QCOMPARE(w->pImage, DualConverter().Convert(w->pLeft, w->pRight, options));
        QVERIFY(w->sizeWarningCanvas->isHidden());
    }

    // Padding takes the larger width and the larger height, keeps each picture in the top left
    // corner and fills the rest with white. Here only the left side grows, so its last own pixel
    // is (799, 599) and column 800 and row 600 are the first white ones.
    void twoSingleLoadsOfDifferentSizesArePaddedAndConvertedAfterTheTimer()
    {
        class frmDualImages *w = frmDualImages();
        OpenLeft(w, Png(QStringLiteral("A.png"), 800, 600, qRgb(10, 20, 30)));
        OpenRight(w, Png(QStringLiteral("B.png"), 1024, 768, qRgb(40, 50, 60)));
        QCOMPARE(w->pLeft.size(), QSize(1024, 768));
        QCOMPARE(w->pRight.size(), QSize(1024, 768));
        QCOMPARE(w->pLeft.pixel(799, 599), qRgb(10, 20, 30));
        QCOMPARE(w->pLeft.pixel(800, 0), qRgb(255, 255, 255));
        QCOMPARE(w->pLeft.pixel(0, 600), qRgb(255, 255, 255));
        QCOMPARE(w->pRight.pixel(1023, 767), qRgb(40, 50, 60));
        // Between the padding and the timed conversion there is no result yet, and so nothing to
        // save: the window becomes unsaved only once the conversion is done.
        QVERIFY(w->pImage.isNull());
        QVERIFY(w->pendingConvertTimer->isActive());
        QVERIFY(!w->isDirty);
        // Keeps the event loop turning until the timer has fired. The checks on the waiting state
        // have to stand before this line.
        QTRY_VERIFY(!w->pImage.isNull());
        QCOMPARE(w->pImage.size(), QSize(1024, 768));
        QVERIFY(w->sizeWarningCanvas->isHidden());
        QVERIFY(w->isDirty);
    }

    // The turn makes the left picture 600 x 800. Together with 1024 x 768 the common size is the
    // larger of each side, 1024 x 800, so the left one gets white from column 600 and the right
    // one from row 768.
    void theEqualisationPadsThePairAsHeldWithoutReadingItsFilesAgain()
    {
        class frmDualImages *w = frmDualImages();
        const QString a = Png(QStringLiteral("A.png"), 800, 600, qRgb(10, 20, 30));
        OpenLeft(w, a);
        // Turned since it was loaded, and its file gone: the padding keeps the turned picture.
        w->_RotateBothImages90CW_Action();
        // With the file gone, a second read could only fail, so a correct left picture afterwards
        // must come from the one held in memory.
        QVERIFY(QFile::remove(a));
        OpenRight(w, Png(QStringLiteral("B.png"), 1024, 768, qRgb(40, 50, 60)));
        QCOMPARE(w->pLeft.size(), QSize(1024, 800));
        QCOMPARE(w->pRight.size(), QSize(1024, 800));
        QCOMPARE(w->pLeft.pixel(599, 799), qRgb(10, 20, 30));
        QCOMPARE(w->pLeft.pixel(600, 0), qRgb(255, 255, 255));
        QCOMPARE(w->pRight.pixel(1023, 767), qRgb(40, 50, 60));
        QCOMPARE(w->pRight.pixel(0, 768), qRgb(255, 255, 255));
        QTRY_VERIFY(!w->pImage.isNull());
        QCOMPARE(w->pImage.size(), QSize(1024, 800));
    }

    void aConversionThatFailsShowsTheErrorPictureAndChangesNothingElse()
    {
        class frmDualImages *w = frmDualImages();
        // Wider than any picture may be: the padding to one size cannot be made.
        Picture tooWide(40000, 2, QImage::Format_RGB32);
        tooWide.fill(qRgb(90, 90, 90));
        // The fields are filled directly instead of through a load, so nothing converts before the
        // explicit call below.
        w->pLeft = tooWide;
        w->pRight = NewPicture(10, 10);
        // Both sides need a file name for the pair to be padded; without them the differing sizes
        // would only raise the warning, as in the next test. The files themselves do not exist,
        // and the padding does not read them.
        w->fLeft = myDir.filePath(QStringLiteral("left.png"));
        w->fRight = myDir.filePath(QStringLiteral("right.png"));
        w->Convert(true);
        // The error picture is shown as the result but does not count as work to be saved: the
        // unsaved state stays off. The sides keep their sizes, and the controls are usable again.
        QCOMPARE(w->pImage, ConvertErrorCopy());
        QCOMPARE(w->pLeft.size(), QSize(40000, 2));
        QCOMPARE(w->pRight.size(), QSize(10, 10));
        QVERIFY(!w->pendingConvertTimer->isActive());
        QVERIFY(!w->isDirty);
        QVERIFY(!w->isWindowModified());
        QVERIFY(w->convertOptionsBox->isEnabled());
        QVERIFY(w->fullScreenButton->isEnabled());
    }

    // The 1600 x 600 file is cut into two halves of 800 x 600, and the sides get no file of their
    // own from it. When a left picture of another size arrives, the pair is therefore not padded:
    // no timer starts, the right half keeps its size, and the conversion runs at once with the
    // warning visible.
    void aPairOfDifferentSizesWithoutBothFilesShowsTheWarning()
    {
        class frmDualImages *w = frmDualImages();
        ui->expectOpenFile(Png(QStringLiteral("SideBySide.png"), 1600, 600));
        Choose(w, "mnuOpenDualImage");
        QCOMPARE(w->pLeft.size(), QSize(800, 600));
        QVERIFY(w->sizeWarningCanvas->isHidden());
        OpenLeft(w, Png(QStringLiteral("Big.png"), 1024, 768));
        QVERIFY(!w->pendingConvertTimer->isActive());
        QCOMPARE(w->pRight.size(), QSize(800, 600));
        QVERIFY(!w->sizeWarningCanvas->isHidden());
        QCOMPARE(w->pImage.size(), QSize(1024, 768));
    }

    void theLargePairThresholdIsASideOver4000()
    {
        class frmDualImages *w = frmDualImages();
        // A pending equalisation shows the locked state: it stays until the timed conversion ends.
        OpenLeft(w, Png(QStringLiteral("Wide4000.png"), 4000, 10));
        // One pixel narrower than the left side, so that the pair needs padding and the timer
        // starts. At exactly 4000 the options must stay usable while it is pending.
        OpenRight(w, Png(QStringLiteral("Wide3999.png"), 3999, 10));
        QVERIFY(w->pendingConvertTimer->isActive());
        QVERIFY(w->convertOptionsBox->isEnabled());
        QTRY_VERIFY(!w->pImage.isNull());

        // The right side was padded to 4000 by the step before, so 4001 is again a pair of unequal
        // sizes. The timer starts once more, this time with a side over the threshold and the
        // controls locked.
        OpenLeft(w, Png(QStringLiteral("Wide4001.png"), 4001, 10));
        QVERIFY(w->pendingConvertTimer->isActive());
        // The casts give the list a single element type; without them the loop could not deduce it
        // from pointers to different widget classes.
        for (QWidget *locked :
             {static_cast<QWidget *>(w->convertOptionsBox), static_cast<QWidget *>(w->horizontalOffsetSlider),
              static_cast<QWidget *>(w->verticalOffsetSlider), static_cast<QWidget *>(w->fullScreenButton),
              static_cast<QWidget *>(w->horizontalOffsetLabel), static_cast<QWidget *>(w->verticalOffsetLabel)})
            QVERIFY(!locked->isEnabled());
        QVERIFY(!w->doubleWidthBox->isEnabled());
        QTRY_VERIFY(!w->pendingConvertTimer->isActive());
        QVERIFY(w->convertOptionsBox->isEnabled());
        QVERIFY(w->fullScreenButton->isEnabled());
        QVERIFY(!w->channelMenu->isEnabled()); // unlocking the options leaves the channel to "B/W"
        QCOMPARE(w->pImage.size(), QSize(4001, 10));

        // While a large pair converts, the result area shows the placeholder, then the result.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QList<QSize> shown;
        auto paint = w->convertedPictureCanvas->Paint;
        // Notes the size of the result at each paint and then hands over to the original handler,
        // which is captured by copy because the member it came from is being replaced.
        w->convertedPictureCanvas->Paint = [w, &shown, paint](QPainter &g) {
            shown << w->pImage.size();
            paint(g);
        };
        w->doubleWidthBox->click();
        // Exactly two paints are allowed: one of the placeholder while the work runs and one of
        // the result, whose width is 2 x 4001 = 8002.
        QCOMPARE(shown, QList<QSize>({pConverting().size(), QSize(8002, 10)}));
    }

    void aTimedConversionFallingDueWhileWorkRunsFollowsTheEndOfThatWork()
    {
        class frmDualImages *w = frmDualImages();
        OpenLeft(w, Png(QStringLiteral("Wide.png"), 60, 10));
        OpenRight(w, Png(QStringLiteral("Narrow.png"), 40, 10));
        QVERIFY(w->pendingConvertTimer->isActive());
        // Stopped so that it cannot fire by itself; the test calls its handler at a moment of its
        // own choosing, in the middle of other work.
        w->pendingConvertTimer->stop();
        QVERIFY(w->pImage.isNull());
        bool convertedMeanwhile = true;
        QSemaphore fired;
        // The zero timer fires when the event loop next turns, which happens while WindowWork::Run
        // waits for its work. The semaphore is released after the handler has returned, so the
        // flag is written before the work can end.
        QTimer::singleShot(0, w, [&] {
            w->OnPendingConvertTimer();
            convertedMeanwhile = !w->pImage.isNull();
            fired.release();
        });
        // The work waits up to 30 seconds for the release. It comes back true only if window
        // events were handled while it ran; if they were held up, the wait would run out and give
        // false.
        const bool heldUntilFired = WindowWork::Run([&fired] { return fired.tryAcquire(1, 30000); });
        QVERIFY(heldUntilFired);
        QVERIFY(!convertedMeanwhile);
        // Even with the other work over, the held conversion has not run yet. It needs a turn of
        // the event loop, which Settle gives it.
        QVERIFY(w->pImage.isNull());
        Settle();
        QCOMPARE(w->pImage.size(), QSize(60, 10));
        QVERIFY(w->isDirty);
    }

    void menuEnablingFollowsThePictures_data()
    {
        QTest::addColumn<QSize>("left");
        QTest::addColumn<QSize>("right");
        QTest::addColumn<bool>("leftDegrees");
        QTest::addColumn<bool>("rightDegrees");
        // A side of exactly 4000 still allows turning by degrees. The other rows go one pixel
        // over, by width and by height, on one side at a time.
        QTest::newRow("4000 both") << QSize(4000, 4000) << QSize(4000, 4000) << true << true;
        QTest::newRow("left 4001 wide") << QSize(4001, 10) << QSize(10, 10) << false << true;
        QTest::newRow("left 4001 high") << QSize(10, 4001) << QSize(10, 10) << false << true;
        QTest::newRow("right 4001 wide") << QSize(10, 10) << QSize(4001, 10) << true << false;
        QTest::newRow("right 4001 high") << QSize(10, 10) << QSize(10, 4001) << true << false;
    }

    void menuEnablingFollowsThePictures()
    {
        QFETCH(QSize, left);
        QFETCH(QSize, right);
        QFETCH(bool, leftDegrees);
        QFETCH(bool, rightDegrees);
        class frmDualImages *w = frmDualImages();
        OpenLeft(w, Png(QStringLiteral("left.png"), left.width(), left.height()));
        QVERIFY(!MenuItem(w, "mnuDILeftandRightImages")->isEnabled());
        QVERIFY(!MenuItem(w, "FileSavePicture")->isEnabled());
        // With one side loaded the command depends on that side's own size; the right side, still
        // empty, keeps its command.
        QCOMPARE(MenuItem(w, "RotateLeftImagexDegrees")->isEnabled(), leftDegrees);
        QVERIFY(MenuItem(w, "RotateRightImagexDegrees")->isEnabled());
        OpenRight(w, Png(QStringLiteral("right.png"), right.width(), right.height()));
        // The row with equal sizes has its result already, the others get it from the timer.
        // Waiting covers both.
        QTRY_VERIFY(!w->pImage.isNull());
        for (const char *on : {"FileSavePicture", "mnuPrint", "mnuDILeftandRightImages"})
            QVERIFY2(MenuItem(w, on)->isEnabled(), on);
        // The equalisation pads both sides to the larger size, so a large side reaches both pictures.
        const bool anyLarge = !leftDegrees || !rightDegrees;
        // For example, 4001 x 10 with 10 x 10 leaves both sides 4001 x 10, so both degree commands
        // go off even though only one file was large.
        QCOMPARE(MenuItem(w, "RotateLeftImagexDegrees")->isEnabled(), !anyLarge);
        QCOMPARE(MenuItem(w, "RotateRightImagexDegrees")->isEnabled(), !anyLarge);
        if (anyLarge)
            return;
        // A converted pair with no side over 4000 offers every command.
        w->Event_EnableMenuItems();
        // Only named entries without a submenu count as commands. Comparing the total as well
        // keeps the loop from passing on a menu bar in which it found too few; a command added to
        // the menus changes this number.
        int commands = 0;
        for (const QAction *item : w->menuBar()->findChildren<QAction *>()) {
            if (item->isSeparator() || item->menu() || item->objectName().isEmpty())
                continue;
            QVERIFY2(item->isEnabled(), qPrintable(item->objectName()));
            ++commands;
        }
        QCOMPARE(commands, 19);
    }

    void theCloseQuestion_data() { AddCloseQuestionRows(); }

    void theCloseQuestion()
    {
        // The finder function is passed along with the window because a close can end the window,
        // and only the finder can still tell whether one is open.
        CheckCloseQuestion(ui, ConvertedWindow(), &frmDualImagesIfOpen, myDir, launcherShown,
                           QStringLiteral("New Anaglyph Image "));
    }

    // Moves the options away from their starting values, closes, and checks that the next window
    // carries nothing over, neither pictures and paths nor slider ranges and the fit box.
    void aWindowOpenedAgainStartsFromTheCreationValues()
    {
        class frmDualImages *w = ConvertedWindow();
        w->CompressionQuality = 40;
        w->doubleWidthBox->click();
        w->blackAndWhiteBox->click();
        w->channelMenu->setCurrentIndex(2);
        w->glassesMenu->setCurrentIndex(7);
        w->scaledToFitBox->click();
        w->horizontalOffsetSlider->setValue(12);
        w->verticalOffsetSlider->setValue(-3);
        // This answer drops the result and lets the window close. Action leads on to a save
        // dialog, and Cancel keeps the window open.
        ui->expectQuestion(UiServices::Answer::Alternate);
        QVERIFY(w->close());

        w = frmDualImages();
        QVERIFY(w->pLeft.isNull());
        QVERIFY(w->pRight.isNull());
        QVERIFY(w->pImage.isNull());
        QVERIFY(w->fLeft.isEmpty());
        QVERIFY(w->fRight.isEmpty());
        QVERIFY(!w->isDirty);
        QVERIFY(!w->isWindowModified());
        QCOMPARE(Title(w), QStringLiteral("Dual Images"));
        QCOMPARE(w->OriginalFileName, QStringLiteral("New Anaglyph Image"));
        QCOMPARE(w->CompressionQuality, 100);
        QCOMPARE(w->XAlignment, 0);
        QCOMPARE(w->YAlignment, 0);
        QCOMPARE(w->horizontalOffsetSlider->value(), 0);
        QCOMPARE(w->horizontalOffsetSlider->maximum(), 400);
        QCOMPARE(w->horizontalOffsetLabel->text(), QStringLiteral("0"));
        QCOMPARE(w->verticalOffsetLabel->text(), QStringLiteral("0"));
        QVERIFY(!w->doubleWidthBox->isChecked());
        QVERIFY(!w->blackAndWhiteBox->isChecked());
        QVERIFY(!w->doubleHeightBox->isChecked());
        QVERIFY(w->scaledToFitBox->isChecked());
        QCOMPARE(w->channelMenu->currentIndex(), 0);
        QVERIFY(!w->channelMenu->isEnabled());
        QCOMPARE(w->glassesMenu->currentIndex(), 0);
        QVERIFY(!w->fullScreenButton->isEnabled());
        QVERIFY(w->sizeWarningCanvas->isHidden());
    }

    void aFileNameHoldingTheUnsavedMarkKeepsItInTheTitle()
    {
        class frmDualImages *w = frmDualImages();
        OpenLeft(w, Png(QStringLiteral("Odd[*].png"), 40, 30));
        // The title is read from the native window, where Qt has already resolved its placeholder.
        // The Title helper would strip the very characters this test is about.
        QVERIFY(w->windowHandle());
        QCOMPARE(w->windowHandle()->title(), QStringLiteral("Dual Images - Odd[*].png"));
    }

    // Nothing was loaded, so no question is queued, and one being asked would be reported as
    // unexpected. The launcher must be called exactly once.
    void aCleanWindowClosesWithoutAQuestionAndBringsTheLauncherBack()
    {
        class frmDualImages *w = frmDualImages();
        QVERIFY(w->close());
        QCOMPARE(launcherShown, 1);
    }

    void aSaveThatFailsOnCloseKeepsTheWindowAndAsksAgain()
    {
        class frmDualImages *w = ConvertedWindow();
        ui->expectQuestion(UiServices::Answer::Action);
        // The folder does not exist, so the write fails after the user has agreed to save. The
        // failure must stop the close and leave the result marked unsaved, or the next close would
        // drop it without asking.
        ui->expectSaveFile(myDir.filePath(QStringLiteral("missing/folder/out.png")));
        ui->expectMessage();
        QVERIFY(!w->close());
        QVERIFY(w->isDirty);
        ui->expectQuestion(UiServices::Answer::Alternate);
        QVERIFY(w->close());
    }

    void aSaveTheSystemRefusesIsToldAndKeepsTheResultUnsaved_data() { AddRefusedSaveRows(); }

    void aSaveTheSystemRefusesIsToldAndKeepsTheResultUnsaved()
    {
        CheckRefusedSave(ui, ConvertedWindow(), &frmDualImagesIfOpen, myDir, launcherShown);
    }

    void aQuitClosesWithoutTheLauncherAndCancelStopsIt()
    {
        class frmDualImages *w = ConvertedWindow();
        ui->expectQuestion(UiServices::Answer::Cancel);
        QVERIFY(!WorkWindow::CloseAllForQuit());
        QVERIFY(frmDualImagesIfOpen());
        // The flag is still set after the cancelled quit, and the close by hand below must bring
        // the launcher back all the same.
        QVERIFY(Module1::gAppIsQuitting);

        // Closed by hand afterwards, it brings the launcher back.
        ui->expectQuestion(UiServices::Answer::Alternate);
        QVERIFY(w->close());
        QCOMPARE(launcherShown, 1);

        w = ConvertedWindow();
        ui->expectQuestion(UiServices::Answer::Alternate);
        QVERIFY(WorkWindow::CloseAllForQuit());
        QVERIFY(!frmDualImagesIfOpen());
        // Still 1 from the close by hand: a window closed by a quit that goes through does not
        // call on the launcher.
        QCOMPARE(launcherShown, 1);
    }

    void savePictureRecordsTheOutcomeButLeavesTheMark()
    {
        class frmDualImages *w = ConvertedWindow();
        w->CompressionQuality = 55;
        const QString target = myDir.filePath(QStringLiteral("saved.jpg"));
        ui->expectSaveFile(target);
        Choose(w, "FileSavePicture");
        QVERIFY(ui->log.last().startsWith(QStringLiteral("save: R Anaglyph ")));
        QVERIFY(QFile::exists(target));
        QVERIFY(!w->isDirty);
        // Two separate states: isDirty follows the outcome of the save, while the mark in the
        // title stays on. The close question goes by isDirty, so the next line closes without
        // asking.
        QVERIFY(w->isWindowModified());
        QVERIFY(w->close()); // saved: no question

        w = ConvertedWindow();
        ui->expectSaveFile(target);
        Choose(w, "FileSavePicture");
        ui->expectSaveFile(QString());
        Choose(w, "FileSavePicture");
        QVERIFY(w->isDirty); // a cancel after a save counts as unsaved again

        // A failed write is no save.
        ui->expectSaveFile(target);
        // Saved once more so that isDirty starts out false; otherwise the true after the failed
        // write could be left over from the cancel before it.
        Choose(w, "FileSavePicture");
        QVERIFY(!w->isDirty);
        ui->expectSaveFile(myDir.filePath(QStringLiteral("missing/out.png")));
        ui->expectMessage();
        Choose(w, "FileSavePicture");
        QVERIFY(w->isDirty);
    }

    void saveLeftAndRightAsksTwiceAndWritesPng()
    {
        class frmDualImages *w = ConvertedWindow();
        // The left view is cancelled and the right one is asked for all the same. Compare the
        // refused save in the next test, which ends the command.
        ui->expectSaveFile(QString());
        const QString right = myDir.filePath(QStringLiteral("right.jpg"));
        ui->expectSaveFile(right);
        Choose(w, "mnuDILeftandRightImages");
        QVERIFY(ui->log.at(ui->log.size() - 2).startsWith(QStringLiteral("save: Left Image.png ")));
        QVERIFY(ui->log.last().startsWith(QStringLiteral("save: Right Image.png ")));
        QFile file(right);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The chosen name ends in .jpg, yet the first four bytes are those of a PNG file: this
        // command fixes the format and does not go by the extension.
        QCOMPARE(file.read(4), QByteArray("\x89PNG"));
        // Writing the two views is no save of the converted result, so the close question remains
        // due.
        QVERIFY(w->isDirty);
    }

    void saveLeftAndRightTellsARefusedFileOnce_data() { AddRefusedSaveRows(); }

    void saveLeftAndRightTellsARefusedFileOnce()
    {
        QFETCH(QString, saveTo);
        QFETCH(bool, diskFull);
        class frmDualImages *w = ConvertedWindow();
        const QString refused = myDir.filePath(saveTo);
        if (diskFull)
            WriteEarlierFile(refused);
        // Taken after the earlier file is in place. An equal listing after the refusal shows that
        // neither a partial nor a temporary file was left behind.
        const QStringList before = FolderEntries(myDir.path());

        // A refused left view ends the command: the right one is not asked for.
        RunRefusedSave(ui, refused, diskFull, [&] { Choose(w, "mnuDILeftandRightImages"); });
        QVERIFY(ui->log.at(ui->log.size() - 2).startsWith(QStringLiteral("save: Left Image.png ")));
        QCOMPARE(FolderEntries(myDir.path()), before);

        // A right view refused after the left one was written.
        const QString left = myDir.filePath(QStringLiteral("left view.png"));
        // The folder outlives a data row, so a left view from the row before could still be there
        // and make the load below succeed without a write in this one.
        QFile::remove(left);
        const QString gone = myDir.filePath(QStringLiteral("gone/right view.png"));
        ui->expectSaveFile(left);
        RunRefusedSave(ui, gone, false, [&] { Choose(w, "mnuDILeftandRightImages"); });
        QVERIFY(ui->log.at(ui->log.size() - 2).startsWith(QStringLiteral("save: Right Image.png ")));
        QCOMPARE(LoadPicture(left).size(), QSize(40, 30));

        // Each refusal told once, as a stop message; never the error report.
        QVERIFY2(ui->done(), qPrintable(ui->report()));
        // The whole list is compared: one message for the refused left view and one for the
        // refused right view, and nothing for the left view that was written.
        QCOMPARE(ui->messages, QStringList({RefusedSaveMessage(refused, diskFull), RefusedSaveMessage(gone, false)}));
        if (diskFull)
            QVERIFY(EarlierFileKept(refused));
        QVERIFY(w->isDirty);
    }

    void viewFullScreenNeedsAResult()
    {
        class frmDualImages *w = frmDualImages();
        OpenLeft(w, Png(QStringLiteral("only.png"), 30, 20));
        QVERIFY(w->fullScreenButton->isEnabled()); // enabled by a conversion that found a picture missing
        // The button is enabled but there is no result, so a click on the result area must neither
        // open the viewer nor fill the picture handed to it.
        QTest::mouseClick(w->convertedPictureCanvas, Qt::LeftButton);
        QVERIFY(!frmViewFullScreenIfOpen());
        QVERIFY(Module1::pFullScreen.isNull());

        // The same size as the first one, so the conversion is done on return and the next click
        // has a result to show.
        OpenRight(w, Png(QStringLiteral("other.png"), 30, 20));
        QTest::mouseClick(w->convertedPictureCanvas, Qt::LeftButton);
        QVERIFY(frmViewFullScreenIfOpen());
        QCOMPARE(Module1::pFullScreen, w->pImage);
    }

    void mpoFilesFillBothSides()
    {
        QUENDREL_QSKIP_WITHOUT_TEST_DATA("mpo/sugarshack.mpo", "mpo/frame_size.mpo");
        class frmDualImages *w = frmDualImages();
        // Set before the open to show that loading a file with both views puts the offset back to
        // 0.
        w->horizontalOffsetSlider->setValue(30);
        ui->expectOpenFile(TestDataPath(QStringLiteral("mpo/sugarshack.mpo")));
        Choose(w, "mnuOpenMPO");
        QCOMPARE(w->pLeft.size(), QSize(640, 480));
        QCOMPARE(w->pRight.size(), QSize(640, 480));
        QVERIFY(w->pLeft != w->pRight);
        QCOMPARE(Title(w), QStringLiteral("Dual Images - sugarshack.mpo"));
        QCOMPARE(w->OriginalFileName, QStringLiteral("sugarshack Anaglyph"));
        QCOMPARE(w->XAlignment, 0);
        QCOMPARE(w->pImage.size(), QSize(640, 480));
        // Both views come from one file, so the side has no path of its own, and a path left from
        // earlier must not remain.
        QVERIFY(w->fLeft.isEmpty());
        QVERIFY(w->sizeWarningCanvas->isHidden());

        // Views of different sizes: the right one takes the left one's frame.
        w->OnRightCanvasDrop(TestDataPath(QStringLiteral("mpo/frame_size.mpo")));
        QCOMPARE(w->pLeft.size(), QSize(56, 70));
        QCOMPARE(w->pRight.size(), QSize(56, 70));
        QCOMPARE(Title(w), QStringLiteral("Dual Images - frame_size.mpo"));
        QVERIFY(w->fRight.isEmpty());
    }

    void aFileThatIsNoMpoKeepsThePicturesAndConvertsAgain()
    {
        class frmDualImages *w = ConvertedWindow();
        const QString fake = myDir.filePath(QStringLiteral("fake.MPO"));
        // The content is a valid PNG that an ordinary open would load. The message below therefore
        // shows that the name alone, here in upper case, sends the file down the MPO route.
        QFile::copy(myDir.filePath(QStringLiteral("L.png")), fake);
        const qint64 before = w->pImage.cacheKey();
        ui->expectOpenFile(fake);
        ui->expectMessage();
        Choose(w, "mnuOpenLeftPicture");
        QVERIFY(ui->messages.first().endsWith(QStringLiteral("fake.MPO - Invalid MPO File. Lacking Header.")));
        QCOMPARE(w->pLeft.size(), QSize(40, 30));
        // The title already names the refused file, while the pictures and the left path are still
        // those of the earlier pair.
        QCOMPARE(Title(w), QStringLiteral("Dual Images - fake.MPO"));
        QVERIFY(w->pImage.cacheKey() != before); // converted again
        QCOMPARE(w->fLeft, myDir.filePath(QStringLiteral("L.png")));
    }

    void aHandedOverDocumentOpensInANewWindowAndInAnOpenOne()
    {
        QUENDREL_QSKIP_WITHOUT_TEST_DATA("mpo/frozenpond.mpo", "mpo/sugarshack.mpo");
        // Set before the window is made, because a new window takes the document up while opening
        // and empties the variable.
        Module1::gFolderItem = TestDataPath(QStringLiteral("mpo/frozenpond.mpo"));
        class frmDualImages *w = frmDualImages();
        QVERIFY(Module1::gFolderItem.isEmpty());
        QCOMPARE(Title(w), QStringLiteral("Dual Images - frozenpond.mpo"));
        QVERIFY(!w->pImage.isNull());

        // Already open with an unsaved result: the save question first, then the document.
        Module1::gFolderItem = TestDataPath(QStringLiteral("mpo/sugarshack.mpo"));
        ui->expectQuestion(UiServices::Answer::Cancel);
        w->OpenHandedDocument();
        // The document is used up even when the user cancels, so it cannot open later by surprise;
        // the window keeps what it had.
        QVERIFY(Module1::gFolderItem.isEmpty());
        QCOMPARE(Title(w), QStringLiteral("Dual Images - frozenpond.mpo"));
        Module1::gFolderItem = TestDataPath(QStringLiteral("mpo/sugarshack.mpo"));
        ui->expectQuestion(UiServices::Answer::Alternate);
        w->OpenHandedDocument();
        QCOMPARE(Title(w), QStringLiteral("Dual Images - sugarshack.mpo"));

        // A document the system cannot read is consumed all the same, and the user is told why.
        w->isDirty = false;
        const QString gone = myDir.filePath(QStringLiteral("gone.mpo"));
        Module1::gFolderItem = gone;
        ui->expectMessage();
        w->OpenHandedDocument();
        QVERIFY(Module1::gFolderItem.isEmpty());
        QCOMPARE(ui->messages,
                 QStringList{QStringLiteral("2|Could not read %1: No such file or directory.").arg(gone)});
        QCOMPARE(Title(w), QStringLiteral("Dual Images - sugarshack.mpo"));
    }

    void everyStepOfAnOpenRunsAwayFromTheWindowsThread_data() { AddStereoPairStepRows(); }

    void everyStepOfAnOpenRunsAwayFromTheWindowsThread() { CheckOpenStepThreads(ui, frmDualImages(), myDir); }

    void anOversizedPictureAsksFirstAndCancelLeavesTheWindowAsItWas_data() { AddOversizedOpenRows(false); }

    void anOversizedPictureAsksFirstAndCancelLeavesTheWindowAsItWas()
    {
        QFETCH(QString, way);
        QFETCH(bool, mpo);
        QFETCH(bool, empty);
        class frmDualImages *w = empty ? frmDualImages() : ConvertedWindow();
        // An offset that an accepted left load would put back to 0, so a value of 25 at the end
        // shows that the declined open stopped before that step.
        w->horizontalOffsetSlider->setValue(25);
        const QString title = Title(w);
        // Cache keys tell whether the very same picture data is still held. For the rows with an
        // empty window both sides are null and their keys stay equal as well.
        const qint64 left = w->pLeft.cacheKey();
        const qint64 right = w->pRight.cacheKey();
        const QString leftFile = w->fLeft;
        const QString saveName = w->OriginalFileName;
        DeclineOversizedOpen(ui, w, myDir, way, mpo);
        QCOMPARE(Title(w), title);
        QCOMPARE(w->pLeft.cacheKey(), left);
        QCOMPARE(w->pRight.cacheKey(), right);
        QCOMPARE(w->fLeft, leftFile);
        QCOMPARE(w->OriginalFileName, saveName);
        QCOMPARE(w->XAlignment, 25);
    }

    void aHandedOverOversizedDocumentAsksFirst()
    {
        const QByteArray grey = FlatGreyArithmeticJpeg(false);
        const QString file = myDir.File(QStringLiteral("handed.mpo"), MpoOf(grey, grey));
        Module1::gFolderItem = file;
        // Queued before the window exists, since its creation already opens the handed document.
        // The size is doubled because the file holds two views and both count towards the
        // question.
        QString expected = ExpectDeclinedOpen(ui, QStringLiteral("handed.mpo"), 2 * kLargestPictureBytes);
        class frmDualImages *w = frmDualImages();
        QVERIFY(Module1::gFolderItem.isEmpty());
        QVERIFY2(OnlyExchangeBesidesDialogs(*ui, expected), qPrintable(ui->report()));
        QCOMPARE(Title(w), QStringLiteral("Dual Images"));
        QVERIFY(w->pLeft.isNull());
        QVERIFY(w->pImage.isNull());

        // Handed to an open window with a pair, whose result is saved.
        ConvertedWindow();
        w->isDirty = false;
        const qint64 left = w->pLeft.cacheKey();
        // Clears the dialogs of the pair just loaded and of the first half, so that the log holds
        // only the exchange checked below.
        ui->log.clear();
        Module1::gFolderItem = file;
        expected = ExpectDeclinedOpen(ui, QStringLiteral("handed.mpo"), 2 * kLargestPictureBytes);
        w->OpenHandedDocument();
        QVERIFY2(OnlyExchangeBesidesDialogs(*ui, expected), qPrintable(ui->report()));
        QCOMPARE(Title(w), QStringLiteral("Dual Images - L.png"));
        QCOMPARE(w->pLeft.cacheKey(), left);
    }

    // The rows are given the folder because the damaged files they name are placed in it.
    void aDamagedMpoFileSaysSoOnce_data() { AddDamagedMpoRows(myDir); }

    void aDamagedMpoFileSaysSoOnce()
    {
        QFETCH(QString, damaged);
        QFETCH(QString, way);
        QFETCH(bool, sideHoldsPicture);
        class frmDualImages *w = frmDualImages();
        // Some rows start with a left picture in place and others with an empty window, so the
        // single message is checked in both states.
        if (sideHoldsPicture)
            OpenLeft(w, Png(QStringLiteral("L.png"), 40, 30));
        OpenDamagedMpo(ui, w, damaged, way);
    }

    void printAndPageSetupPassTheWindowState()
    {
        class frmDualImages *w = ConvertedWindow();
        ui->expectPageSetup(false);
        Choose(w, "mnuPageSetup");
        // No page setup is queued in front of this one: the command is expected to go straight to
        // the print dialog.
        ui->expectPrint(false);
        Choose(w, "mnuPrint");
    }
};

// The class with Q_OBJECT stands in a source file and not in a header, so the moc output has to be
// included here, after the full class definition.
QUENDREL_TEST_MAIN(DualImagesTest)
#include "dual_images_qtest.moc"
