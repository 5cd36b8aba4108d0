/*
 * Drives the crop dialog with synthetic mouse and key events and checks what it leaves behind. A
 * test puts its pictures in Module1::gPicture and, for a pair, gPicture2 before it builds the
 * dialog, because the constructor takes its preview from them. Drags on Canvas1 then set the
 * selection, the labels and whether the crop button is enabled. The end of the dialog shows in
 * outcome(), in gHitCancel and in the same globals, which hold the cut pictures after a crop and
 * the untouched ones after a cancel.
 */
#include "app/Exceptions.h"
#include "app/Module1.h"
#include "picture/CropPixels.h"
#include "picture/frmDualPictureCrop.h"
#include "support/PixelFixtures.h"
#include "support/ScriptedUiServices.h"
#include "support/ScriptedUiTest.h"
#include "support/TestEnvironment.h"

#include <QLabel>
#include <QPushButton>

namespace {

Picture White(int width, int height)
{
    // Crops that run past a picture are compared with this, so those checks depend on NewPicture's
    // initial fill.
    return NewPicture(width, height);
}

/// What the canvas shows, as a plain picture.
Picture Shown(QWidget *canvas)
{
    // QImage equality also compares formats, so the grab is converted before it is held against
    // preview().
    return canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

/// Press at `from`, drag through `to`, release there. QTest reads a null point as the centre, so neither
/// point may be 0, 0.
void Drag(frmDualPictureCrop &dialog, QPoint from, QPoint to)
{
    QTest::mousePress(dialog.Canvas1, Qt::LeftButton, {}, from);
    // The halfway move makes the dialog follow a drag in progress instead of a single jump to the
    // end.
    QTest::mouseMove(dialog.Canvas1, (from + to) / 2);
    QTest::mouseMove(dialog.Canvas1, to);
    QTest::mouseRelease(dialog.Canvas1, Qt::LeftButton, {}, to);
}

} // namespace

// Each private slot runs as a test of its own. Keyboard modifiers and modal dialogs are scripted
// through the inherited `ui`.
class DualPictureCropTest : public ScriptedUiTest
{
    Q_OBJECT

private slots:
    void opensOnAFittedPreview_WithNothingToCropYet()
    {
        Module1::gPicture = Gradient(1000, 750);
        frmDualPictureCrop dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Crop"));
        QCOMPARE(dialog.size(), QSize(800, 654));
        QCOMPARE(dialog.Canvas1->geometry(), QRect(0, 0, 799, 599));
        QCOMPARE(dialog.preview().size(), QSize(799, 599));
        QVERIFY(!dialog.PushButton1->isEnabled());
        QCOMPARE(dialog.PushButton1->text(), QStringLiteral("Crop and Close"));
        QCOMPARE(dialog.PushButton2->text(), QStringLiteral("Cancel"));
        QCOMPARE(dialog.Label1->text(), QStringLiteral("Width:"));
        QCOMPARE(dialog.Label2->text(), QStringLiteral("Height:"));
        QCOMPARE(dialog.Canvas1->cursor().shape(), Qt::ArrowCursor);
    }

    void aDragPastTheEdge_KeepsItsMovingCornerOnTheEdge()
    {
        Module1::gPicture = Gradient(1000, 750);
        frmDualPictureCrop dialog;
        dialog.show();
        QTest::mousePress(dialog.Canvas1, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseMove(dialog.Canvas1, QPoint(-40, 900));
        // The fields are left, top, right and bottom. From the anchor 100, 100 the move to -40,
        // 900 is held to 0 and 599, and the anchor becomes the top right corner.
        QCOMPARE(dialog.selection(), std::optional<CropSelection>(CropSelection{0, 100, 100, 599}));
        QTest::mouseMove(dialog.Canvas1, QPoint(950, -3));
        QCOMPARE(dialog.selection(), std::optional<CropSelection>(CropSelection{100, 0, 799, 100}));
        // 799 - 100 = 699 and 100 - 0 = 100: the labels count canvas pixels between the held
        // edges, not the distance the mouse went.
        QCOMPARE(dialog.Label1->text(), QStringLiteral("Width: 699"));
        QCOMPARE(dialog.Label2->text(), QStringLiteral("Height: 100"));
        QTest::mouseRelease(dialog.Canvas1, Qt::LeftButton, {}, QPoint(950, -3));
        QVERIFY(dialog.PushButton1->isEnabled());
    }

    void cropsTheWholeCanvasOfA1000x750Picture_To998x748()
    {
        const Picture source = Gradient(1000, 750);
        Module1::gPicture = source;
        frmDualPictureCrop dialog;
        dialog.show();
        // Anchored on the far corner, dragged past the top-left: the whole canvas, 0, 0 to 799, 599.
        QTest::mousePress(dialog.Canvas1, Qt::LeftButton, {}, QPoint(799, 599));
        QTest::mouseMove(dialog.Canvas1, QPoint(-10, -10));
        QTest::mouseRelease(dialog.Canvas1, Qt::LeftButton, {}, QPoint(-10, -10));
        QCOMPARE(dialog.selection(), std::optional<CropSelection>(CropSelection{0, 0, 799, 599}));
        QCOMPARE(dialog.Label1->text(), QStringLiteral("Width: 799"));
        QCOMPARE(dialog.Label2->text(), QStringLiteral("Height: 599"));
        QVERIFY(dialog.PushButton1->isEnabled());
        QTest::mouseClick(dialog.PushButton1, Qt::LeftButton);
        QCOMPARE(dialog.outcome(), CropResult::Cropped);
        QVERIFY(!dialog.isVisible());
        // The canvas shows the picture at about 0.8, so 799 / 0.8 = 998.75 is cut to 998 and 599 /
        // 0.8 = 748.75 to 748. Selecting everything therefore still loses two columns and two
        // rows.
        QCOMPARE(Module1::gPicture, source.copy(0, 0, 998, 748));
        QVERIFY(Module1::gPicture2.isNull());
        QVERIFY(!Module1::gHitCancel);
    }

    void aDragUpAndLeftGivesTheSameRectangle()
    {
        Module1::gPicture = Gradient(800, 600);
        frmDualPictureCrop dialog;
        dialog.show();
        Drag(dialog, QPoint(300, 200), QPoint(100, 50));
        // Read before the second drag, which replaces the selection.
        const auto backwards = dialog.selection();
        Drag(dialog, QPoint(100, 50), QPoint(300, 200));
        QCOMPARE(dialog.selection(), backwards);
        QCOMPARE(backwards, std::optional<CropSelection>(CropSelection{100, 50, 300, 200}));
    }

    void shiftDrawsASquare_WhoseCropRunsPastTheBottom()
    {
        const Picture source = Gradient(800, 600);
        Module1::gPicture = source;
        frmDualPictureCrop dialog;
        dialog.show();
        // Drag sends its events without modifiers, so Shift reaches the dialog only through the
        // scripted services and has to be set first.
        ui->modifiers = Qt::ShiftModifier;
        Drag(dialog, QPoint(100, 500), QPoint(300, 520));
        // The drag is 200 wide and 20 high, and Shift makes it 200 by 200. It spans rows 500 to
        // 700, so the bottom edge is not held to the canvas as in a plain drag.
        QCOMPARE(dialog.Label1->text(), QStringLiteral("Width: 200"));
        QCOMPARE(dialog.Label2->text(), QStringLiteral("Height: 200"));
        QTest::mouseClick(dialog.PushButton1, Qt::LeftButton);
        QCOMPARE(Module1::gPicture.size(), QSize(200, 200));
        // The picture has 600 rows, so only the first 100 rows of the crop come from it; the other
        // 100 are filled with white.
        QCOMPARE(Module1::gPicture.copy(0, 0, 200, 100), source.copy(100, 500, 200, 100));
        QCOMPARE(Module1::gPicture.copy(0, 100, 200, 100), White(200, 100));
    }

    void aClickWithoutADrag_RemovesTheRectangle_AndKeepsCropDisabled()
    {
        Module1::gPicture = Gradient(400, 300);
        frmDualPictureCrop dialog;
        dialog.show();
        QTest::mouseClick(dialog.Canvas1, Qt::LeftButton, {}, QPoint(50, 50));
        QVERIFY(!dialog.PushButton1->isEnabled());

        Drag(dialog, QPoint(50, 50), QPoint(150, 120));
        QVERIFY(dialog.PushButton1->isEnabled());
        // Proves that the rectangle was visible, so that the equality after the next click means
        // it was erased.
        QVERIFY(Shown(dialog.Canvas1) != dialog.preview());
        QTest::mouseClick(dialog.Canvas1, Qt::LeftButton, {}, QPoint(60, 60));
        QVERIFY(!dialog.selection());
        QVERIFY(!dialog.PushButton1->isEnabled());
        QCOMPARE(Shown(dialog.Canvas1), dialog.preview());
        // The labels keep the last drag's numbers.
        QCOMPARE(dialog.Label1->text(), QStringLiteral("Width: 100"));
    }

    void aDragOfNoWidthOrHeight_LeavesNothingToCrop()
    {
        Module1::gPicture = Gradient(400, 300);
        frmDualPictureCrop dialog;
        dialog.show();
        // No width first, then no height: either one alone must leave the crop button disabled.
        Drag(dialog, QPoint(50, 50), QPoint(50, 200));
        QVERIFY(!dialog.selection());
        QVERIFY(!dialog.PushButton1->isEnabled());
        Drag(dialog, QPoint(50, 50), QPoint(200, 50));
        QVERIFY(!dialog.PushButton1->isEnabled());
        QCOMPARE(Shown(dialog.Canvas1), dialog.preview());
    }

    void theRectangleIsDrawnOverAnUnchangedPreview()
    {
        Module1::gPicture = Gradient(400, 300);
        frmDualPictureCrop dialog;
        dialog.show();
        Drag(dialog, QPoint(40, 30), QPoint(140, 90));
        const Picture shown = Shown(dialog.Canvas1);
        // Right and bottom are exclusive: 140 - 40 = 100 columns and 90 - 30 = 60 rows are shaded,
        // and column 140 is already plain preview.
        QCOMPARE(shown.copy(40, 30, 100, 60), ShadeSelection(dialog.preview(), {40, 30, 140, 90}));
        QCOMPARE(shown.copy(0, 0, 400, 30), dialog.preview().copy(0, 0, 400, 30));
        QCOMPARE(shown.copy(140, 30, 260, 270), dialog.preview().copy(140, 30, 260, 270));
    }

    void cancelSetsHitCancel_AndLeavesTheGlobals()
    {
        const Picture first = Gradient(400, 300);
        const Picture second = White(400, 300);
        for (const auto &how : {QStringLiteral("button"), QStringLiteral("escape"), QStringLiteral("close")}) {
            // Set again for each way of closing, since the round before leaves gHitCancel true.
            Module1::gPicture = first;
            Module1::gPicture2 = second;
            Module1::gHitCancel = false;
            frmDualPictureCrop dialog;
            dialog.show();
            // A croppable rectangle is in place, so cancelling has something to discard.
            Drag(dialog, QPoint(10, 10), QPoint(100, 100));
            if (how == QStringLiteral("button"))
                QTest::mouseClick(dialog.PushButton2, Qt::LeftButton);
            else if (how == QStringLiteral("escape"))
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                dialog.close();
            QVERIFY2(!dialog.isVisible(), qPrintable(how));
            QCOMPARE(dialog.outcome(), CropResult::Cancelled);
            QVERIFY2(Module1::gHitCancel, qPrintable(how));
            // Equal cache keys mean the global still holds the very same image data, not merely
            // equal pixels.
            QCOMPARE(Module1::gPicture.cacheKey(), first.cacheKey());
            QCOMPARE(Module1::gPicture2.cacheKey(), second.cacheKey());
        }
    }

    void returnCropsOnlyOnceARectangleIsShown()
    {
        const Picture source = Gradient(400, 300);
        Module1::gPicture = source;
        frmDualPictureCrop dialog;
        dialog.show();
        // With no rectangle yet, Return must neither crop nor close the dialog.
        QTest::keyClick(&dialog, Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        Drag(dialog, QPoint(10, 20), QPoint(110, 70));
        QTest::keyClick(&dialog, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(Module1::gPicture, source.copy(10, 20, 100, 50));
    }

    void aPairIsCutWithOneRectangle_TheSecondStretchedOnlyInThePreview()
    {
        const Picture first = Gradient(800, 600);
        // Mirrored so that its pixels differ from the first picture's, and half the size so that
        // the preview has to stretch it.
        const Picture second = Gradient(400, 300).mirrored(true, false);
        Module1::gPicture = first;
        Module1::gPicture2 = second;
        frmDualPictureCrop dialog;
        dialog.show();
        QCOMPARE(dialog.preview(),
                 ComposeCropPreview(PreviewLayer(first, {800, 600}), PreviewLayer(second, {800, 600})));
        Drag(dialog, QPoint(300, 200), QPoint(500, 400));
        QTest::mouseClick(dialog.PushButton1, Qt::LeftButton);
        QCOMPARE(Module1::gPicture, first.copy(300, 200, 200, 200));
        QCOMPARE(Module1::gPicture2.size(), QSize(200, 200));
        // The rectangle 300, 200 to 500, 400 is applied to the second picture's own pixels,
        // unscaled. Of its 400 by 300 only 100 by 100 lies inside, and the columns beyond its
        // right edge come out white.
        QCOMPARE(Module1::gPicture2.copy(0, 0, 100, 100), second.copy(300, 200, 100, 100));
        QCOMPARE(Module1::gPicture2.copy(100, 0, 100, 200), White(100, 200));
    }

    void aPictureTooWideToFit_GetsAPreviewAndTheDialogGrowsAroundIt()
    {
        Module1::gPicture = White(32767, 60);
        frmDualPictureCrop dialog;
        QVERIFY(dialog.fit().scale > 0.02);
        // At a scale of about 0.025, 32767 gives 819 and 60 gives 1.5, cut to 1, so the canvas
        // keeps one row.
        QCOMPARE(dialog.Canvas1->size(), QSize(819, 1));
        QCOMPARE(dialog.size(), QSize(819, 654));
        // QRect::right() is the last column inside, here 798 of 0 to 818, which leaves a margin of
        // 20 pixels.
        QCOMPARE(dialog.PushButton1->geometry().right(), 819 - 21);
    }

    // The constructor itself throws. No picture is set here, so the test needs gPicture to be null
    // when it starts.
    void aNilFirstPictureIsTheCallersError() { QVERIFY_THROWS_EXCEPTION(NilObjectException, frmDualPictureCrop()); }

    void callersRunItFromTheirWindow_AndLearnHowItEnded()
    {
        QWidget window;
        window.show();
        const Picture left = Gradient(640, 480);
        const Picture right = White(640, 480);

        Module1::gPicture = left;
        Module1::gPicture2 = right;
        // Queued before RunDualPictureCrop, which blocks in the modal dialog; the handler plays
        // the user and returns the dialog's result. The cast to a reference throws if some other
        // dialog appears.
        ui->expectModal([](QDialog &shown) {
            auto &dialog = dynamic_cast<frmDualPictureCrop &>(shown);
            Drag(dialog, QPoint(10, 10), QPoint(110, 60));
            QTest::mouseClick(dialog.PushButton1, Qt::LeftButton);
            return dialog.result();
        });
        QCOMPARE(RunDualPictureCrop(&window), CropResult::Cropped);
        QCOMPARE(Module1::gPicture, left.copy(10, 10, 100, 50));
        QCOMPARE(Module1::gPicture2, right.copy(10, 10, 100, 50));

        Module1::gPicture = left;
        Module1::gPicture2 = Picture();
        // Cleared so that the true checked below can only come from this cancel.
        Module1::gHitCancel = false;
        ui->expectModal([](QDialog &shown) {
            QTest::mouseClick(dynamic_cast<frmDualPictureCrop &>(shown).PushButton2, Qt::LeftButton);
            return shown.result();
        });
        QCOMPARE(RunDualPictureCrop(&window), CropResult::Cancelled);
        QVERIFY(Module1::gHitCancel);
        QCOMPARE(Module1::gPicture.cacheKey(), left.cacheKey());
        QVERIFY(Module1::gPicture2.isNull());
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after it.
QUENDREL_TEST_MAIN(DualPictureCropTest)
#include "dual_picture_crop_qtest.moc"
