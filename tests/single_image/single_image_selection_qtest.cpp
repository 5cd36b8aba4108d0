/*
 * Drives the single-image window through mouse, key, button and menu calls, then checks the
 * selection list, the pictures and the files that result. Most tests get their window from
 * Opened(), which writes a gradient PNG and opens it through a scripted file dialog, and draw with
 * Drag(). The list mySelections links the steps: the tools fill it, and crop, convert and save
 * work from it. The window holds a full picture, pImageFull, and a shown one, pImage, at the
 * current zoom, so box coordinates drawn at 50 % count double in the full picture. cleanup()
 * closes whatever window a test leaves behind.
 */
#include "support/OpenStepThreads.h"
#include "support/PixelFixtures.h"
#include "support/ScriptedUiServices.h"
#include "support/ScriptedUiTest.h"
#include "support/TestEnvironment.h"
#include "support/WindowTestSupport.h"

#include "app/WindowLinks.h"
#include "app_ui/MenuBarBuilder.h"
#include "app_ui/WorkWindow.h"
#include "picture_files/PictureFileIO.h"
#include "single_image/ColorRegion.h"
#include "single_image/PictureCanvas.h"
#include "single_image/SingleImageGeometry.h"
#include "single_image/frmImageSize.h"
#include "single_image/frmSingleImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using Points = std::vector<qint64>;

/// Selections drawn, moved, kept and converted in the single-image window, as the user does it.
class SingleImageSelectionTest : public ScriptedUiTest
{
    Q_OBJECT

private:
    // Shared by all tests of the run, so two tests that open the same size write to the same file
    // name.
    QTemporaryDir myDir;

    // The word "class" is needed wherever the type is meant, because a function of the same name
    // hides it. The file name carries the size, as in p80x60.png, and the hand-over test expects
    // the base name back.
    class frmSingleImage *Opened(int width, int height)
    {
        const QString path = myDir.filePath(QStringLiteral("p%1x%2.png").arg(width).arg(height));
        WritePictureFile(Gradient(width, height), path, "PNG", 100);
        class frmSingleImage *w = frmSingleImage();
        // The answer has to be queued before the menu item is chosen, since the file dialog is
        // asked for during Choose().
        ui->expectOpenFile(path);
        Choose(w, "mnuOpenPicture");
        return w;
    }

    // Refreshes the menu state first, so the answer fits the current selection and undo copy even
    // though no menu was opened.
    static bool Enabled(class frmSingleImage *w, const char *name)
    {
        w->Event_EnableMenuItems();
        return MenuItem(w, name)->isEnabled();
    }

    /// A rectangle dragged with the Rectangular tool, in canvas points.
    static void Drag(class frmSingleImage *w, QPoint from, QPoint to)
    {
        // A failing QVERIFY here returns from Drag() only. The test is marked as failed, but the
        // caller carries on with its next line.
        QVERIFY(w->OnCanvasMouseDown(from.x(), from.y()));
        w->OnCanvasMouseDrag(to.x(), to.y());
    }

private slots:
    // Qt Test runs this after each test function and after each data row, also when a check has
    // failed.
    void cleanup()
    {
        // The hand-over callbacks capture locals of the finished test by reference, so the
        // callback goes first, before closing the window or anything else could call it.
        WindowLinks::SetDepthmapHandOver(nullptr);
        ui->lenient = true;
        ui->modifiers = Qt::NoModifier;
        ScriptedUiTest::cleanup();
        // Null when the test has already closed its window, as a successful send does.
        if (class frmSingleImage *w = frmSingleImageIfOpen()) {
            // Cleared before close(), so that the window goes away with nothing marked as unsaved.
            w->isDirty = false;
            w->close();
        }
        Settle();
    }

    void rectanglesFollowTheDragFromTheirAnchor()
    {
        class frmSingleImage *w = Opened(200, 150);
        QVERIFY(w->OnCanvasMouseDown(100, 50));
        // PolyPoints is a leading 0 followed by x, y pairs. A press alone already stores four
        // corners, all on the anchor (100, 50).
        QCOMPARE(w->mySelections.back().PolyPoints, (Points{0, 100, 50, 100, 50, 100, 50, 100, 50}));
        w->OnCanvasMouseDrag(40, 80);
        QCOMPARE(w->mySelections.size(), size_t(1));
        // The corners run anchor, (anchor x, pointer y), pointer, (pointer x, anchor y). With the
        // pointer at (40, 80) that gives 100,50 then 100,80 then 40,80 then 40,50, so a drag to
        // the left is not reordered.
        QCOMPARE(w->mySelections.back().PolyPoints, (Points{0, 100, 50, 100, 80, 40, 80, 40, 50}));
        QVERIFY(w->mySelections.back().AddtoSelection);
        // A drag off the canvas stores negative points, unclamped.
        Drag(w, {5, 5}, {-3, -7});
        QCOMPARE(w->mySelections.back().PolyPoints, (Points{0, 5, 5, 5, -7, -3, -7, -3, 5}));
    }

    void modifiersKeepTheOthersAndControlSubtracts_data()
    {
        // The modifiers travel as int and are cast back in the test, which spares registering a
        // flag type for the data column.
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("adds");
        // The count is what remains after the third rectangle: a plain press drops the two earlier
        // ones, while Shift or Control keeps them and gives 3.
        QTest::newRow("plain") << int(Qt::NoModifier) << 1 << true;
        QTest::newRow("shift") << int(Qt::ShiftModifier) << 3 << true;
        QTest::newRow("control") << int(Qt::ControlModifier) << 3 << false;
        // With both keys held, Control decides the sign, so the new rectangle subtracts.
        QTest::newRow("both") << int(Qt::ShiftModifier | Qt::ControlModifier) << 3 << false;
    }

    void modifiersKeepTheOthersAndControlSubtracts()
    {
        QFETCH(int, modifiers);
        QFETCH(int, count);
        QFETCH(bool, adds);
        class frmSingleImage *w = Opened(200, 150);
        Drag(w, {1, 1}, {20, 20});
        // Shift keeps the first rectangle, so two are in the list when the modifiers of the data
        // row apply to the third.
        ui->modifiers = Qt::ShiftModifier;
        Drag(w, {30, 30}, {40, 40});
        ui->modifiers = Qt::KeyboardModifiers(modifiers);
        Drag(w, {50, 50}, {60, 60});
        QCOMPARE(int(w->mySelections.size()), count);
        QCOMPARE(w->mySelections.back().AddtoSelection, adds);
    }

    void theLassoAddsEachNewPositionWithTheScrollOffset()
    {
        // Large enough that both scroll bars appear, which the offsets set below depend on.
        class frmSingleImage *w = Opened(1500, 1400);
        w->lassoToolButton->click();
        QVERIFY(w->horizontalScrollBar->isVisible() && w->verticalScrollBar->isVisible());
        w->horizontalScrollBar->setValue(30);
        w->verticalScrollBar->setValue(12);
        QVERIFY(w->OnCanvasMouseDown(5, 7));
        w->OnCanvasMouseDrag(5, 7);
        w->OnCanvasMouseDrag(6, 7);
        w->OnCanvasMouseDrag(6, 7);
        // Scroll offsets are added to the pointer: 5 + 30 = 35 and 7 + 12 = 19. The drag to (5, 7)
        // repeats the press and the second (6, 7) repeats the first, so two vertices remain from
        // four events.
        QCOMPARE(w->mySelections.back().PolyPoints, (Points{0, 35, 19, 36, 19}));
        // Moves without a button do nothing for the lasso.
        w->OnCanvasMouseMove(90, 90);
        QCOMPARE(w->mySelections.back().PolyPoints, (Points{0, 35, 19, 36, 19}));
    }

    void theLineLassoFollowsThePointerBetweenClicks()
    {
        class frmSingleImage *w = Opened(200, 150);
        w->lineLassoToolButton->click();
        // With no polygon open, a move must not create one.
        w->OnCanvasMouseMove(3, 3);
        QVERIFY(w->mySelections.empty());
        w->OnCanvasMouseDown(10, 10); // A
        QVERIFY(w->didLineDown);
        QVERIFY(w->endSelectionHint->isVisible());
        w->OnCanvasMouseMove(20, 10); // B
        // The first move after a click appends a trailing vertex, and later moves replace it: B at
        // (20, 10) gives way to C at (30, 40) in the next step.
        QCOMPARE(w->mySelections.back().PolyPoints, (Points{0, 10, 10, 20, 10}));
        w->OnCanvasMouseMove(30, 40); // C
        QCOMPARE(w->mySelections.back().PolyPoints, (Points{0, 10, 10, 30, 40}));
        ui->modifiers = Qt::ControlModifier;
        w->OnCanvasMouseDown(30, 40); // click at C: kept, Control ignored
        // The click fixes C and adds a second C as the new trailing vertex, which the move to D
        // then overwrites. The sign was settled by the first click, so Control pressed now changes
        // nothing.
        QCOMPARE(w->mySelections.back().PolyPoints, (Points{0, 10, 10, 30, 40, 30, 40}));
        QVERIFY(w->mySelections.back().AddtoSelection);
        w->OnCanvasMouseMove(5, 60); // D
        QCOMPARE(w->mySelections.back().PolyPoints, (Points{0, 10, 10, 30, 40, 5, 60}));
        w->OnCanvasMouseDrag(90, 90);
        // A drag adds no vertex for this tool: A, C and the trailing D are still the three.
        QCOMPARE(w->mySelections.back().VertexCount(), 3);

        // Escape, Space and other keys leave it open; Backspace takes back the trailing point.
        QTest::keyClick(w, Qt::Key_Escape);
        QTest::keyClick(w, Qt::Key_Space);
        QTest::keyClick(w, Qt::Key_A);
        QVERIFY(w->didLineDown);
        QTest::keyClick(w, Qt::Key_Backspace);
        // D is gone and the fixed vertex C is now the last one.
        QCOMPARE(w->mySelections.back().PolyPoints, (Points{0, 10, 10, 30, 40}));
        QTest::keyClick(w, Qt::Key_Return);
        QVERIFY(!w->didLineDown);
        QVERIFY(w->endSelectionHint->isHidden());
        // A new click starts a new polygon.
        ui->modifiers = Qt::NoModifier;
        w->OnCanvasMouseDown(50, 50);
        QCOMPARE(w->mySelections.size(), size_t(1));
        // A plain click after the end drops the finished polygon, so the list holds one entry with
        // a single vertex.
        QCOMPARE(w->mySelections.back().PolyPoints, (Points{0, 50, 50}));
    }

    void endingKeysOfTheLineLasso_data()
    {
        // Key codes travel as int and are cast back to Qt::Key. The digits 5 and 1 end the polygon
        // just as Return and Enter do.
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("5") << int(Qt::Key_5);
        QTest::newRow("1") << int(Qt::Key_1);
    }

    void endingKeysOfTheLineLasso()
    {
        QFETCH(int, key);
        class frmSingleImage *w = Opened(200, 150);
        w->lineLassoToolButton->click();
        w->OnCanvasMouseDown(10, 10);
        QTest::keyClick(w, Qt::Key(key));
        QVERIFY(!w->didLineDown);
        QVERIFY(w->endSelectionHint->isHidden());
        // Ending does not discard the polygon, even when it has one vertex only.
        QCOMPARE(w->mySelections.size(), size_t(1));
    }

    void backspaceNeverTakesTheFirstVertexAndActsOnlyForTheLineLasso()
    {
        class frmSingleImage *w = Opened(200, 150);
        Drag(w, {1, 1}, {9, 9});
        QTest::keyClick(w, Qt::Key_Backspace);
        QTest::keyClick(w, Qt::Key_Return);
        // The Rectangular tool is active here, so neither Backspace nor Return touches the four
        // corners.
        QCOMPARE(w->mySelections.back().VertexCount(), 4);
        w->lineLassoToolButton->click();
        // Once the line lasso is chosen, Backspace shortens the last selection even though it was
        // drawn as a rectangle and no polygon is open. The repeated 1 is the press that finds one
        // vertex left and must keep it.
        for (qint64 left : {3, 2, 1, 1}) {
            QTest::keyClick(w, Qt::Key_Backspace);
            QCOMPARE(w->mySelections.back().VertexCount(), left);
        }
        // Choosing another tool during an open polygon keeps it and ends it.
        w->OnCanvasMouseDown(40, 40);
        w->OnCanvasMouseMove(50, 40);
        w->rectangleToolButton->click();
        QVERIFY(!w->didLineDown);
        QVERIFY(w->endSelectionHint->isHidden());
        // The trailing point (50, 40) stays as a normal vertex, as it would not after a Backspace.
        QCOMPARE(w->mySelections.back().PolyPoints, (Points{0, 40, 40, 50, 40}));
    }

    void arrowKeysNudgeEverySelection()
    {
        class frmSingleImage *w = Opened(200, 150);
        // With an empty list an arrow key has nothing to move and must not add an entry.
        QTest::keyClick(w, Qt::Key_Left);
        QVERIFY(w->mySelections.empty());
        Drag(w, {0, 0}, {9, 9});
        // Control makes the second rectangle subtract and keeps the first, so the nudge is checked
        // on both kinds.
        ui->modifiers = Qt::ControlModifier;
        Drag(w, {2, 2}, {4, 4});
        QTest::keyClick(w, Qt::Key_Left);
        QTest::keyClick(w, Qt::Key_Down);
        QTest::keyClick(w, Qt::Key_Down);
        QTest::keyClick(w, Qt::Key_Up);
        QTest::keyClick(w, Qt::Key_Right);
        QTest::keyClick(w, Qt::Key_Left);
        // The keys add up to one step left and one down: two lefts against one right, two downs
        // against one up. So (0, 0) becomes (-1, 1) and (9, 9) becomes (8, 10). The leading 0 is
        // no coordinate and stays, and the negative x is not clamped.
        QCOMPARE(w->mySelections[0].PolyPoints, (Points{0, -1, 1, -1, 10, 8, 10, 8, 1}));
        QCOMPARE(w->mySelections[1].PolyPoints, (Points{0, 1, 3, 1, 5, 3, 5, 3, 3}));
    }

    void theTimerFollowsTheSelectionCount()
    {
        class frmSingleImage *w = Opened(200, 150);
        // The buttons change on a timer, so the check has to poll while events run. Once the first
        // button has changed, the second is expected to have changed in the same pass.
        QTRY_VERIFY(!w->invertSelectionButton->isEnabled());
        QVERIFY(!w->clearSelectionButton->isEnabled());
        Drag(w, {0, 0}, {9, 9});
        QTRY_VERIFY(w->invertSelectionButton->isEnabled());
        QVERIFY(w->clearSelectionButton->isEnabled());
        w->clearSelectionButton->click();
        // The click empties the list at once; only the state of the buttons lags behind.
        QVERIFY(w->mySelections.empty());
        QTRY_VERIFY(!w->clearSelectionButton->isEnabled());
    }

    void theOverlayTintsTheSelectionOverThePicture()
    {
        class frmSingleImage *w = Opened(200, 150);
        Drag(w, {10, 10}, {60, 60});
        ui->modifiers = Qt::ControlModifier;
        Drag(w, {30, 30}, {40, 40});
        // Both images end up in pixel positions that match, since the picture is shown unscrolled
        // at its own size. The 32-bit format makes the colours comparable.
        const QImage shown = w->pictureCanvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage plain = w->pImage;
        const auto at = [](const QImage &image, int x, int y) { return QColor(image.pixel(x, y)); };
        QCOMPARE(at(shown, 5, 5), at(plain, 5, 5));
        // (35, 35) lies inside the subtracted rectangle, so it must look like a point outside the
        // selection.
        QCOMPARE(at(shown, 35, 35), at(plain, 35, 35));
        // x = 10 is the left edge of the outer rectangle, where the outline shows full green; (20,
        // 20) is inside, where the green is only raised.
        QCOMPARE(at(shown, 10, 20).green(), 255);
        QVERIFY(at(shown, 20, 20).green() > at(plain, 20, 20).green());
    }

    void selectAllInvertAndClear()
    {
        class frmSingleImage *w = Opened(640, 480);
        for (int i = 0; i < 3; ++i) {
            ui->modifiers = Qt::ShiftModifier;
            Drag(w, {i, i}, {i + 20, i + 20});
        }
        ui->modifiers = Qt::NoModifier;
        w->selectAllButton->click();
        QCOMPARE(w->mySelections.size(), size_t(1));
        // The far corner is the last pixel, 640 - 1 = 639 and 480 - 1 = 479, in the same corner
        // order as a dragged rectangle. The three Shift rectangles are replaced.
        QCOMPARE(w->mySelections[0].PolyPoints, (Points{0, 0, 0, 0, 479, 639, 479, 639, 0}));
        QVERIFY(w->mySelections[0].AddtoSelection);
        w->mInvertSelection();
        // A selection of the whole picture is inverted by flipping its sign, so inverting twice
        // restores it.
        QVERIFY(!w->mySelections[0].AddtoSelection);
        w->mInvertSelection();
        QVERIFY(w->mySelections[0].AddtoSelection);
        Drag(w, {10, 10}, {20, 20});
        ui->modifiers = Qt::ShiftModifier;
        w->mInvertSelection();
        // For a smaller selection, inverting puts an adding whole-picture rectangle in front and
        // flips the drawn one to subtract. The order matters, as the box has to be taken out of
        // something already selected.
        QCOMPARE(w->mySelections.size(), size_t(2));
        QVERIFY(w->mySelections[0].AddtoSelection);
        QCOMPARE(w->mySelections[0].PolyPoints, (Points{0, 0, 0, 0, 479, 639, 479, 639, 0}));
        QVERIFY(!w->mySelections[1].AddtoSelection);
    }

    void aCommandThatReplacesTheListEndsAnOpenLinePolygon()
    {
        class frmSingleImage *w = Opened(100, 80);
        w->lineLassoToolButton->click();
        w->OnCanvasMouseDown(10, 10);
        w->selectAllButton->click();
        // If the polygon counted as open after the list was replaced, the next click would add its
        // vertex to the whole-picture rectangle instead of starting afresh.
        QVERIFY(!w->didLineDown);
        w->OnCanvasMouseDown(20, 20);
        QCOMPARE(w->mySelections.size(), size_t(1));
        QCOMPARE(w->mySelections[0].PolyPoints, (Points{0, 20, 20}));
    }

    void savedSelectionsComeBackUnmoved()
    {
        class frmSingleImage *w = Opened(200, 150);
        QVERIFY(!Enabled(w, "mnuSaveSelection"));
        QVERIFY(!Enabled(w, "mnuLoadSelection"));
        Drag(w, {10, 10}, {30, 20});
        ui->modifiers = Qt::ControlModifier;
        Drag(w, {12, 12}, {14, 14});
        // A copy of the list, to compare with after the window's own list has been cleared and
        // moved.
        const Selections drawn = w->mySelections;
        Choose(w, "mnuSaveSelection");
        QVERIFY(Enabled(w, "mnuLoadSelection"));
        // click() does nothing on a disabled button, so the test waits for the timer to enable it.
        QTRY_VERIFY(w->clearSelectionButton->isEnabled());
        w->clearSelectionButton->click();
        QVERIFY(w->mySelections.empty());
        Choose(w, "mnuLoadSelection");
        QCOMPARE(w->mySelections.size(), size_t(2));
        QCOMPARE(w->mySelections[1].PolyPoints, drawn[1].PolyPoints);
        QVERIFY(!w->mySelections[1].AddtoSelection);
        // Moves the loaded selections by one pixel. The next load must still give the drawn
        // points, which shows that the live list and the store are separate.
        QTest::keyClick(w, Qt::Key_Right);
        Choose(w, "mnuLoadSelection");
        QCOMPARE(w->mySelections[0].PolyPoints, drawn[0].PolyPoints);
        // A zoom change empties the selection and keeps the store.
        w->zoomMenu->setCurrentIndex(2);
        QVERIFY(w->mySelections.empty());
        QVERIFY(Enabled(w, "mnuLoadSelection"));
    }

    void cropCutsTheDocumentToTheBoxAtEveryZoom()
    {
        class frmSingleImage *w = Opened(640, 480);
        w->selectAllButton->click();
        QVERIFY(Enabled(w, "mnuCrop"));
        Choose(w, "mnuCrop");
        // The box runs from corner to corner, 639 - 0 by 479 - 0, so cropping to "select all"
        // loses the last column and the last row.
        QCOMPARE(w->pImage.size(), QSize(639, 479));
        QCOMPARE(w->pImageFull.size(), QSize(639, 479));
        QVERIFY(w->mySelections.empty());
        QVERIFY(!w->isWindowModified());

        // At 50 % the box is taken from the full picture, and a zoom change keeps the crop.
        w->zoomMenu->setCurrentIndex(2);
        Drag(w, {10, 20}, {60, 50});
        Choose(w, "mnuCrop");
        QCOMPARE(w->pImageFull.size(), QSize(100, 60));
        // The drawn box doubles to (20, 40) and (120, 100), which is 100 x 60. The first crop kept
        // the top left corner in place, so the coordinates of the uncropped gradient still apply.
        QVERIFY(SamePixels(w->pImageFull, Gradient(640, 480).copy(20, 40, 100, 60)));
        QCOMPARE(w->pImage.size(), QSize(50, 30));
        w->zoomMenu->setCurrentIndex(0);
        QCOMPARE(w->pImage.size(), QSize(100, 60));
    }

    void aFlatCropDoesNothing()
    {
        class frmSingleImage *w = Opened(200, 150);
        Drag(w, {10, 20}, {60, 20});
        // Both y values are 20, so the box has no height. The selection still counts as valid, so
        // it is the crop that has to turn it down, leaving picture and selection alone.
        QVERIFY(w->HasValidSelection());
        Choose(w, "mnuCrop");
        QCOMPARE(w->pImage.size(), QSize(200, 150));
        QCOMPARE(w->mySelections.size(), size_t(1));
    }

    void convertAsksForAPictureAndASelection()
    {
        class frmSingleImage *w = frmSingleImage();
        ui->expectMessage();
        w->convertButton->click();
        // The missing picture is reported before the missing selection, although both are missing
        // here.
        QCOMPARE(ui->messages.last(), QStringLiteral("0|Please load an image first."));
        w = Opened(50, 40);
        ui->expectMessage();
        w->convertButton->click();
        QCOMPARE(ui->messages.last(), QStringLiteral("0|Please make a selection first."));
        QVERIFY(!w->isWindowModified());
    }

    void convertPaintsTheGreyOfTheDepthAndUndoBringsThePictureBack()
    {
        class frmSingleImage *w = Opened(64, 48);
        const Picture before = w->pImageFull;
        w->glassesMenu->setCurrentIndex(5);
        QVERIFY(w->greySwatch->isVisible());
        w->depthSlider->setValue(0);
        // The grey follows the slider: -10 gives 0 and 0 gives 127, half of 255 rounded down. The
        // zoom test below covers the upper end, where 10 gives 255.
        QVERIFY(w->greySwatch->styleSheet().contains(QStringLiteral("background-color: #7f7f7f")));
        w->depthSlider->setValue(-10);
        QVERIFY(w->greySwatch->styleSheet().contains(QStringLiteral("background-color: #000000")));
        // The swatch belongs to glasses entry 5; with another entry it is hidden.
        w->glassesMenu->setCurrentIndex(1);
        QVERIFY(w->greySwatch->isHidden());
        w->glassesMenu->setCurrentIndex(5);
        w->depthSlider->setValue(0);
        QVERIFY(!Enabled(w, "EditUndoConvert"));
        w->selectAllButton->click();
        w->convertButton->click();
        QVERIFY(w->isWindowModified());
        QVERIFY(w->mySelections.empty());
        QCOMPARE(w->progressBar->value(), 0);
        QVERIFY(SamePixels(w->pImage, SolidPicture(64, 48, qRgb(127, 127, 127))));
        QVERIFY(Enabled(w, "EditUndoConvert"));
        // The path is read now, because the undo gives up its copy and the test must still check
        // that the file is gone.
        const QString undoFile = w->UndoSavedFile.path();
        QVERIFY(QFile::exists(undoFile));

        Choose(w, "EditUndoConvert");
        QVERIFY(SamePixels(w->pImage, before));
        // A zoom change shows the undone picture, not the converted one.
        QVERIFY(SamePixels(w->pImageFull, before));
        QVERIFY(!QFile::exists(undoFile));
        QVERIFY(!Enabled(w, "EditUndoConvert"));
        // Undo brings the pixels back but not the unmodified state.
        QVERIFY(w->isWindowModified());
    }

    void convertAtAZoomWorksOnTheFullPicture()
    {
        class frmSingleImage *w = Opened(400, 300);
        w->zoomMenu->setCurrentIndex(2);
        w->glassesMenu->setCurrentIndex(5);
        w->depthSlider->setValue(10);
        Drag(w, {10, 10}, {20, 20});
        w->convertButton->click();
        QCOMPARE(w->pImageFull.size(), QSize(400, 300));
        QCOMPARE(w->pImage.size(), QSize(200, 150));
        // The box doubles to 20..40 in the full picture and its far edge is included, so (40, 40)
        // is painted and x = 19 is the last untouched column. The alpha bits are set because
        // qRgb() yields an opaque colour.
        QCOMPARE(PixelAt(w->pImageFull, 40, 40) | 0xFF000000u, qRgb(255, 255, 255));
        QCOMPARE(PixelAt(w->pImageFull, 19, 40), PixelAt(Gradient(400, 300), 19, 40));

        // Undo at a zoom brings back the full picture and shows it at the zoom.
        Choose(w, "EditUndoConvert");
        QVERIFY(SamePixels(w->pImageFull, Gradient(400, 300)));
        QCOMPARE(w->pImage.size(), QSize(200, 150));
    }

    void selectionItemsFollowTheSelectionWithoutAMenuOpening()
    {
        class frmSingleImage *w = Opened(200, 150);
        // Looks at the action itself rather than through Enabled(), which would refresh the menu
        // and hide a missed update.
        QAction *save = MenuBarBuilder::Item(w->menuBar(), QStringLiteral("mnuSaveSelection"));
        QVERIFY(!save->isEnabled());
        Drag(w, {10, 10}, {30, 20});
        QVERIFY(save->isEnabled());
        QTRY_VERIFY(w->clearSelectionButton->isEnabled());
        w->clearSelectionButton->click();
        QVERIFY(!save->isEnabled());
    }

    void colourToolsWorkOnTheShownPicture()
    {
        class frmSingleImage *w = Opened(100, 80);
        // Replaces only the shown picture, so pImageFull keeps the gradient and the tools can be
        // seen to work on pImage.
        w->pImage = SolidPicture(100, 80, qRgb(1, 2, 3));
        {
            // The block ends the painter before the picture is used again.
            QPainter g(&w->pImage);
            g.fillRect(QRect(10, 20, 2, 2), QColor(200, 0, 0));
        }
        Drag(w, {50, 50}, {60, 60});
        w->SelectColors(10, 20);
        QCOMPARE(w->mySelections.size(), size_t(2));
        // The 2 x 2 block covers x 10..11 and y 20..21, and the vertices lie on its corner pixels,
        // not on the pixel edges beyond. The region joins the dragged rectangle although no
        // modifier is held.
        QCOMPARE(w->mySelections.back().PolyPoints, (Points{0, 10, 20, 11, 20, 11, 21, 10, 21}));
        QVERIFY(w->mySelections.back().AddtoSelection);

        // "Color Select" releases the tools and ends an open line polygon; a press then traces.
        w->lineLassoToolButton->click();
        w->OnCanvasMouseDown(70, 70);
        // setChecked() sends no clicked signal, so the handler is called by hand on the next line.
        w->colorSelectButton->setChecked(true);
        w->OnColorSelectClicked();
        QVERIFY(!w->didLineDown);
        QVERIFY(!w->rectangleToolButton->isChecked() && !w->lassoToolButton->isChecked() &&
                !w->lineLassoToolButton->isChecked());
        QVERIFY(w->endSelectionHint->isHidden());
        const size_t count = w->mySelections.size();
        w->OnCanvasMouseDown(11, 20);
        // A press in this mode must not add a selection.
        QCOMPARE(w->mySelections.size(), count);
        QVERIFY(PixelAt(w->pImage, 11, 20) != PixelAt(w->pImageFull, 11, 20));
        // Choosing a tool again releases "Color Select".
        w->rectangleToolButton->click();
        QVERIFY(!w->colorSelectButton->isChecked());
        QVERIFY(w->rectangleToolButton->isChecked());
    }

    void sendHandsThePaintedDepthAndTheOriginalOverAndCloses()
    {
        struct HandOver
        {
            Picture depth, picture;
            QString name;
            int count = 0;
        } got;
        // Captures got by reference, which holds because the send happens within this test and
        // cleanup() removes the callback.
        WindowLinks::SetDepthmapHandOver([&got](const Picture &depth, const Picture &picture, const QString &name) {
            got.depth = depth;
            got.picture = picture;
            got.name = name;
            ++got.count;
        });
        class frmSingleImage *w = Opened(80, 60);
        QVERIFY(Enabled(w, "mnuSendPictureToHiddenDepthmap"));
        w->glassesMenu->setCurrentIndex(5);
        w->selectAllButton->click();
        w->convertButton->click();
        // A crop at 50 % cuts the original the same way.
        w->zoomMenu->setCurrentIndex(2);
        Drag(w, {5, 4}, {25, 24});
        Choose(w, "mnuCrop");
        QVERIFY(w->isWindowModified());
        // Copied before the send, because the window no longer exists when the pictures are
        // compared.
        const Picture depth = w->pImage;
        const QPointer<class frmSingleImage> window(w);
        Choose(w, "mnuSendPictureToHiddenDepthmap");
        Settle();
        // A QPointer turns null when its object is destroyed, so this shows the window was deleted
        // and not just hidden.
        QVERIFY(!window);
        QCOMPARE(got.count, 1);
        QVERIFY(SamePixels(got.depth, depth));
        // The box from (5, 4) to (25, 24) at 50 % doubles to an origin of (10, 8) and a size of 40
        // x 40. The pixels are those of the gradient, not the painted grey.
        QVERIFY(SamePixels(got.picture, Gradient(80, 60).copy(10, 8, 40, 40)));
        QCOMPARE(got.name, QStringLiteral("p80x60 Anaglyph"));
    }

    void sendWithAnOriginalThatNoLongerDecodesChangesNothing()
    {
        int handedOver = 0;
        WindowLinks::SetDepthmapHandOver(
            [&handedOver](const Picture &, const Picture &, const QString &) { ++handedOver; });
        class frmSingleImage *w = Opened(40, 30);
        w->selectAllButton->click();
        w->convertButton->click();
        // Sending reads the original from disk again, so spoiling the file after the conversion is
        // enough to make it fail.
        QFile file(w->fOriginalPicture);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("gone");
        file.close();
        ui->expectMessage();
        Choose(w, "mnuSendPictureToHiddenDepthmap");
        QCOMPARE(ui->messages.last(), QStringLiteral("2|Error opening picture."));
        QCOMPARE(handedOver, 0);
        // The failed send leaves the work as it was: nothing handed over, still modified, same
        // window open.
        QVERIFY(w->isWindowModified());
        QCOMPARE(frmSingleImageIfOpen(), w);
    }

    void everyStepOfAnOpenRunsAwayFromTheWindowsThread()
    {
        Picture handedOver;
        WindowLinks::SetDepthmapHandOver(
            [&handedOver](const Picture &, const Picture &picture, const QString &) { handedOver = picture; });
        const QString file = GreyPng(myDir, QStringLiteral("grey.png"), 64, 40);
        // The grey file is held by the window as 32-bit colour, so the comparison needs the same
        // conversion.
        const Picture working = GreyPicture(64, 40).convertToFormat(QImage::Format_RGB32);
        // Created before the window, so that the steps of the first open are recorded too. Take()
        // follows each action, and the list it returns is expected to hold the steps of that
        // action alone.
        OpenStepThreads steps;
        class frmSingleImage *w = frmSingleImage();
        ui->expectOpenFile(file);
        Choose(w, "mnuOpenPicture");
        QCOMPARE(steps.Take(), PictureSteps());
        QCOMPARE(w->pImageFull, working);

        // At 50 % the picture is scaled for the window in the work of its decode.
        w->zoomMenu->setCurrentIndex(2);
        QCOMPARE(steps.Take(), QStringList{QStringLiteral("zoom")});
        Choose(w, "mnuRevert");
        // Revert goes through all the steps of an open, plus the scaling for the zoom that is
        // still set.
        QCOMPARE(steps.Take(), PictureSteps() << QStringLiteral("zoom"));
        QCOMPARE(w->pImageFull, working);
        QCOMPARE(w->pImage, SingleImageGeometry::ZoomPicture(working, 2));

        // The undo copy is the program's own: read again without a probe.
        w->glassesMenu->setCurrentIndex(5);
        w->selectAllButton->click();
        w->convertButton->click();
        QCOMPARE(steps.Take(), QStringList{QStringLiteral("zoom")});
        Choose(w, "EditUndoConvert");
        QCOMPARE(steps.Take(),
                 (QStringList{QStringLiteral("decode"), QStringLiteral("toWorkingKind"), QStringLiteral("zoom")}));
        QVERIFY(SamePixels(w->pImageFull, working));
        QVERIFY(SamePixels(w->pImage, SingleImageGeometry::ZoomPicture(working, 2)));

        // The original handed over is cut as the document was, in the work of its decode.
        Drag(w, {4, 2}, {20, 14});
        Choose(w, "mnuCrop");
        // The cut comes before the scaling, since the shown picture is made from the cropped one.
        QCOMPARE(steps.Take(), (QStringList{QStringLiteral("crop"), QStringLiteral("zoom")}));
        Choose(w, "mnuSendPictureToHiddenDepthmap");
        QCOMPARE(steps.Take(), PictureSteps() << QStringLiteral("crop"));
        // The box from (4, 2) to (20, 14) doubles to an origin of (8, 4) and a size of 32 x 24.
        QCOMPARE(handedOver, working.copy(8, 4, 32, 24));
        QVERIFY(ui->messages.isEmpty());
    }

    void theWindowsOwnPassesRunAwayFromItsThreadAndMakeWhatTheyMadeBefore()
    {
        class frmSingleImage *w = Opened(160, 120);
        const Picture document = w->pImageFull;
        // Created after Opened(), so the steps of opening the picture do not appear in the first
        // list.
        OpenStepThreads steps;
        using SingleImageGeometry::ZoomPicture;

        w->zoomMenu->setCurrentIndex(1);
        QCOMPARE(steps.Take(), QStringList{QStringLiteral("zoom")});
        QCOMPARE(w->pImage, ZoomPicture(document, 1));

        // At 50 % the box is cut from the full picture, then shown at that zoom.
        w->zoomMenu->setCurrentIndex(2);
        // The result is dropped on purpose: it empties the record, so the zoom step is not counted
        // with the crop.
        steps.Take();
        Drag(w, {10, 8}, {70, 50});
        Choose(w, "mnuCrop");
        QCOMPARE(steps.Take(), (QStringList{QStringLiteral("crop"), QStringLiteral("zoom")}));
        // The box from (10, 8) to (70, 50) doubles to an origin of (20, 16) and a size of 120 x
        // 84.
        const Picture cropped = SingleImageGeometry::CropPicture(document, QRect(20, 16, 120, 84));
        QCOMPARE(w->pImageFull, cropped);
        QCOMPARE(w->pImage, ZoomPicture(cropped, 2));

        // The converted document is shown at the zoom in the work of the conversion.
        w->glassesMenu->setCurrentIndex(5);
        w->selectAllButton->click();
        w->convertButton->click();
        QCOMPARE(steps.Take(), QStringList{QStringLiteral("zoom")});
        QCOMPARE(w->pImage, ZoomPicture(w->pImageFull, 2));

        // Both colour tools walk the shown picture.
        const Picture shown = w->pImage;
        w->SelectColors(5, 5);
        QCOMPARE(steps.Take(), QStringList{QStringLiteral("region")});
        QCOMPARE(w->mySelections.back().PolyPoints, ColorRegion::RegionSelection(shown, {5, 5})->PolyPoints);
        w->colorSelectButton->setChecked(true);
        w->OnColorSelectClicked();
        w->OnCanvasMouseDown(30, 20);
        QCOMPARE(steps.Take(), QStringList{QStringLiteral("outline")});
        QCOMPARE(w->pImage, ColorRegion::TraceOutline(shown, {30, 20}));

        // "Resize Image" scales the shown picture, which becomes the document.
        const Picture before = w->pImage;
        // Queued before the menu item is chosen, since the modal dialog holds up Choose() until it
        // is answered.
        ui->expectModal([](QDialog &dialog) {
            auto &sizer = static_cast<frmImageSize &>(dialog);
            // Proportions are released before the sizes are typed. The shown picture is 60 x 42,
            // so a width of 45 would otherwise call for a height of about 32, not 33.
            sizer.keepProportionsBox->setChecked(false);
            sizer.widthField->setText(QStringLiteral("45"));
            sizer.heightField->setText(QStringLiteral("33"));
            sizer.resizeButton->click();
            return sizer.result();
        });
        Choose(w, "mnuResizeImage");
        QCOMPARE(steps.Take(), QStringList{QStringLiteral("resize")});
        const Picture resized = SingleImageGeometry::ResizePicture(before, QSize(45, 33));
        QCOMPARE(w->pImage, resized);
        // The document takes the size of the scaled shown picture, so both pictures are equal
        // although the zoom menu still stands at 50 %.
        QCOMPARE(w->pImageFull, resized);
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->messages.join(u'\n')));
    }

    void anUndoCopyThatCannotBeReadKeepsThePicture()
    {
        class frmSingleImage *w = Opened(64, 48);
        w->glassesMenu->setCurrentIndex(5);
        w->selectAllButton->click();
        w->convertButton->click();
        const Picture converted = w->pImageFull;
        QFile file(w->UndoSavedFile.path());
        // Overwrites the undo copy in place, so the file exists but is no picture.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("broken");
        file.close();
        Choose(w, "EditUndoConvert");
        QVERIFY(SamePixels(w->pImageFull, converted));
        // The unreadable copy is given up, while the converted picture stays.
        QVERIFY(w->UndoSavedFile.isNull());
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included after
// it for its meta-object code to be compiled in.
QUENDREL_TEST_MAIN(SingleImageSelectionTest)
#include "single_image_selection_qtest.moc"
