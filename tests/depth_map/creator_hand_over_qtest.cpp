/*
 * Drives the depth-map window and the creator it opens, and checks both directions of the
 * exchange: what the creator shows on opening, and the depth map the window holds afterwards. The
 * creator runs modally inside the menu trigger or mouse click that opens it, so each test first
 * queues a callback, then opens the creator, and reads the results once that call has returned.
 * The callback fills a CreatorOpening, lets the test act in the creator and then presses the
 * button that hands the drawing back. Classes are written as "class frmX" because functions of the
 * same names hide them.
 */
#include "support/PixelFixtures.h"
#include "support/ScriptedUiServices.h"
#include "support/ScriptedUiTest.h"
#include "support/TestEnvironment.h"
#include "support/WindowTestSupport.h"

#include "app_ui/MenuBarBuilder.h"
#include "app_ui/WorkWindow.h"
#include "depth_map/DepthmapCanvas.h"
#include "depth_map/frmDepthmapAnaglyph.h"
#include "depth_map/frmDepthmapCreator.h"
#include "picture_files/PictureFileIO.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

/// What the creator saw when it opened, before the user acted in it.
struct CreatorOpening
{
    // Stays false when the callback found no creator, so a test checks it before it relies on the
    // other fields.
    bool opened = false;
    bool modal = false;
    bool editing = false; ///< "Other Depthmap" chosen
    bool overlay = false; ///< "Overlay Image" available
    Picture shown;
    // Taken apart from the shown picture, so a test can check the map the drawing rests on without
    // the overlay.
    Picture background; ///< the other depth map, as the creator took it in
};

/// The depth-map window handing its pictures to the creator and taking the drawing back.
class CreatorHandOverTest : public ScriptedUiTest
{
    Q_OBJECT

private:
    TestFolder myDir;

    /// While the creator runs modally, notes what it opened with, lets `user` act, and presses "Use
    /// Depthmap".
    static void WhenTheCreatorOpens(CreatorOpening &seen,
                                    std::function<void(class frmDepthmapCreator *)> user = nullptr)
    {
        // The timer has to be started before the creator is opened: its callback runs from the
        // creator's own event loop, while the opening call is still blocked. `seen` is captured by
        // reference and must outlive that call; `user` is captured by copy because this function
        // has returned by then.
        QTimer::singleShot(0, [&seen, user] {
            // With no creator open there is nothing to record or press; `opened` stays false and
            // the test fails on it.
            class frmDepthmapCreator *creator = frmDepthmapCreatorIfOpen();
            if (!creator)
                return;
            seen.opened = true;
            seen.modal = creator->isVisible() && creator->windowModality() == Qt::ApplicationModal;
            seen.editing = creator->backgroundMenu->currentIndex() == 1;
            seen.overlay = creator->overlayBox->isEnabled();
            // The opening state is noted before `user` runs, so changes made by the test cannot
            // leak into it.
            seen.shown = creator->pImage;
            seen.background = creator->myDrawing.Background();
            if (user)
                user(creator);
            // Comes last, so what `user` drew is part of the map handed back. It also ends the
            // modal run; without it the opening call would not return.
            creator->useDepthmapButton->click();
        });
    }

    static void ChooseFromDepthArea(ScriptedUiServices *ui, class frmDepthmapAnaglyph *w, const QString &caption)
    {
        // The menu answer is queued before the click, since the click itself opens the menu and
        // needs the answer at once. When the entry leads to the creator, its whole modal run
        // happens inside this click too.
        ui->expectContextMenu(caption);
        QTest::mouseClick(w->depthmapCanvas, Qt::LeftButton);
    }

private slots:
    void init()
    {
        // This init() hides the one in the base class, so the base has to be called by name.
        ScriptedUiTest::init();
        WorkWindow::SetAfterClose(nullptr);
    }

    void cleanup()
    {
        // Runs after a failed test as well: a failing QVERIFY returns early and may leave windows
        // open, which the next test would otherwise find.
        ScriptedUiTest::cleanup();
        if (class frmDepthmapCreator *creator = frmDepthmapCreatorIfOpen())
            creator->close();
        if (class frmDepthmapAnaglyph *w = frmDepthmapAnaglyphIfOpen()) {
            // Clearing the flag lets the window close without asking about an unsaved result.
            w->isDirty = false;
            w->close();
        }
        Settle();
    }

    void createWithoutAPictureStartsANewDrawingWithoutOverlay()
    {
        class frmDepthmapAnaglyph *w = frmDepthmapAnaglyph();
        CreatorOpening seen;
        // A grey of 90 differs from the black starting map, so finding it in the result proves
        // that the drawing came back and not merely its starting state.
        WhenTheCreatorOpens(seen, [](class frmDepthmapCreator *creator) { creator->ambientSlider->setValue(90); });
        // The item's state is brought up to date first, because triggering a disabled action does
        // nothing.
        w->Event_EnableMenuItems();
        MenuBarBuilder::Item(w->menuBar(), QStringLiteral("mnuCreateDepthmap"))->trigger();
        QVERIFY(seen.opened && seen.modal);
        QVERIFY(!seen.editing && !seen.overlay);
        QVERIFY(SamePixels(seen.background, SolidPicture(640, 480, qRgb(0, 0, 0))));
        // The map comes back wider than the 640 x 480 drawing: 784 = 72 + 640 + 72, so x 400 in
        // the result is x 328 in the drawing.
        QCOMPARE(w->pDepth.size(), QSize(784, 480));
        QCOMPARE(PixelAt(w->pDepth, 400, 200), qRgb(90, 90, 90));
        QVERIFY(!frmDepthmapCreatorIfOpen());
    }

    void createWithAPictureHandsACopyAsOverlay()
    {
        class frmDepthmapAnaglyph *w = frmDepthmapAnaglyph();
        const Picture scene = NoisePicture(40, 30, 3);
        ui->expectOpenFile(myDir.Png(QStringLiteral("Scene.png"), scene));
        w->Event_EnableMenuItems();
        MenuBarBuilder::Item(w->menuBar(), QStringLiteral("mnuOpenPicture"))->trigger();
        // Picture, name and slider are noted before the creator opens and compared after it has
        // closed.
        const Picture source = w->pSource;
        const QString name = w->OriginalFilename;
        const int depth = w->depthSlider->value();
        CreatorOpening seen;
        Picture overlaid;
        WhenTheCreatorOpens(seen, [&overlaid](class frmDepthmapCreator *creator) {
            // The blended picture has to be copied here, while the creator is still open; after
            // the callback it is pressed shut.
            creator->overlayBox->click();
            overlaid = creator->pImage;
        });
        ChooseFromDepthArea(ui, w, QStringLiteral("Create Depthmap"));
        QVERIFY(seen.opened && seen.overlay && !seen.editing);
        QVERIFY(SamePixels(seen.background, SolidPicture(640, 480, qRgb(0, 0, 0))));
        // The picture reached the creator whole: the overlay is it, stretched, blended over the black.
        Picture expected = SolidPicture(640, 480, qRgb(0, 0, 0));
        // 40 x 30 grows by 16 on both sides to 640 x 480. It is stretched first and blended
        // second, so the sizes match when the two pictures are combined.
        BlendOverlay(expected, StretchedPicture(scene, QSize(640, 480)));
        QVERIFY(SamePixels(overlaid, expected));
        // The window's own pictures, name and options stay as they were; no conversion ran.
        QVERIFY(SamePixels(w->pSource, source));
        QCOMPARE(w->OriginalFilename, name);
        QCOMPARE(w->depthSlider->value(), depth);
        QVERIFY(w->pImage.isNull());
        QVERIFY(!w->isDirty);
        // The overlay was a guide only.
        QCOMPARE(w->pDepth.size(), QSize(784, 480));
        // The overlay was still switched on when the drawing was handed back, yet the pixel is
        // plain black: no trace of the scene goes into the map.
        QCOMPARE(PixelAt(w->pDepth, 400, 200), qRgb(0, 0, 0));
    }

    void editSqueezesTheMapAndTakesItBackAt640x480()
    {
        class frmDepthmapAnaglyph *w = frmDepthmapAnaglyph();
        // The sides shrink by different factors, 0.64 across and 0.96 down, so a version that kept
        // the proportions would fail here.
        const Picture map = NoisePicture(1000, 500, 11);
        ui->expectOpenFile(myDir.Png(QStringLiteral("Depth.png"), map));
        w->Event_EnableMenuItems();
        MenuBarBuilder::Item(w->menuBar(), QStringLiteral("mnuOpenDepthmap"))->trigger();
        QCOMPARE(w->pDepth.size(), QSize(1000, 500));
        CreatorOpening seen;
        // No user action is passed, so the map that comes back must equal the one that went in,
        // pixel for pixel.
        WhenTheCreatorOpens(seen);
        ChooseFromDepthArea(ui, w, QStringLiteral("Edit Depthmap"));
        QVERIFY(seen.opened && seen.editing && !seen.overlay);
        QVERIFY(SamePixels(seen.background, StretchedPicture(map, QSize(640, 480))));
        // An edited map returns at the drawing's own 640 x 480, without the 72 columns that a new
        // drawing gains on either side.
        QCOMPARE(w->pDepth.size(), QSize(640, 480));
        QVERIFY(SamePixels(w->pDepth, StretchedPicture(map, QSize(640, 480))));
    }

    void aStampMadeInTheCreatorReachesTheDepthMap()
    {
        class frmDepthmapAnaglyph *w = frmDepthmapAnaglyph();
        CreatorOpening seen;
        WhenTheCreatorOpens(seen, [](class frmDepthmapCreator *creator) {
            creator->toolColorSlider->setValue(255);
            // The pointer is moved to the spot before the button goes down there, the order a real
            // mouse would give.
            creator->OnDrawingCanvasMouseMove(100, 100);
            creator->OnDrawingCanvasMouseDown(100, 100);
        });
        ChooseFromDepthArea(ui, w, QStringLiteral("Create Depthmap"));
        // Points are given as 72 plus the drawing's x: (150, 150) lies in the stamp and is found
        // at x 222, while (50, 50), up and left of the pointer, stays black at x 122.
        QCOMPARE(PixelAt(w->pDepth, 72 + 150, 150), qRgb(255, 255, 255));
        QCOMPARE(PixelAt(w->pDepth, 72 + 50, 50), qRgb(0, 0, 0));
        // The menu was built while no depth map was loaded, so it offered no "Edit Depthmap".
        QVERIFY(ui->log.contains(QStringLiteral("menu: Open Depthmap|Create Depthmap")));
    }
};

// Q_OBJECT is used in this .cpp and not in a header, so the moc output has to be included at the
// end for the class to link.
QUENDREL_TEST_MAIN(CreatorHandOverTest)
#include "creator_hand_over_qtest.moc"
