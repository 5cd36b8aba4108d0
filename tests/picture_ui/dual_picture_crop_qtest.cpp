/*
 * Drives the crop dialog with simulated mouse and key events and checks its selection, labels,
 * buttons, drawn canvas and the outcome it hands back. Most tests build a dialog on a generated
 * picture, show it, drag a rectangle on the canvas, then crop or cancel. Rectangles are in canvas
 * coordinates while results are compared with copies from the source pictures, so the tests also
 * pin down the conversion between the two. The last test goes through RunDualPictureCrop instead,
 * where a handler registered beforehand acts on the modal dialog.
 */
#include "app/Exceptions.h"
#include "picture/CropPixels.h"
#include "picture_ui/frmDualPictureCrop.h"
#include "support/PixelFixtures.h"
#include "support/ScriptedUiServices.h"
#include "support/ScriptedUiTest.h"
#include "support/TestEnvironment.h"

#include <QLabel>
#include <QPushButton>

namespace {

Picture White(int width, int height)
{
    return NewPicture(width, height);
}

/// What the canvas shows, as a plain picture.
Picture Shown(QWidget *canvas)
{
    // QImage treats pictures of different formats as unequal, so the grab is brought to one fixed
    // format before it is compared with the preview.
    return canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

/// Press at `from`, drag through `to`, release there. QTest reads a null point as the centre, so neither
/// point may be 0, 0.
void Drag(frmDualPictureCrop &dialog, QPoint from, QPoint to)
{
    QTest::mousePress(dialog.previewCanvas, Qt::LeftButton, {}, from);
    // The stop halfway makes the dialog handle a move that is not the final one, so a rectangle
    // that changes during the drag is exercised too.
    QTest::mouseMove(dialog.previewCanvas, (from + to) / 2);
    QTest::mouseMove(dialog.previewCanvas, to);
    QTest::mouseRelease(dialog.previewCanvas, Qt::LeftButton, {}, to);
}

} // namespace

// Qt Test runs each private slot as a test of its own. The scripted services that tests reach
// through ui come from the base class.
class DualPictureCropTest : public ScriptedUiTest
{
    Q_OBJECT

private slots:
    void opensOnAFittedPreview_WithNothingToCropYet()
    {
        frmDualPictureCrop dialog(Gradient(1000, 750));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Crop"));
        QCOMPARE(dialog.size(), QSize(800, 654));
        // The preview is fitted to 799 x 599, not 800 x 600, for this 1000 x 750 picture; the edge
        // numbers in the next two tests follow from that.
        QCOMPARE(dialog.previewCanvas->geometry(), QRect(0, 0, 799, 599));
        QCOMPARE(dialog.preview().size(), QSize(799, 599));
        QVERIFY(!dialog.cropButton->isEnabled());
        QCOMPARE(dialog.cropButton->text(), QStringLiteral("Crop and Close"));
        QCOMPARE(dialog.cancelButton->text(), QStringLiteral("Cancel"));
        QCOMPARE(dialog.widthLabel->text(), QStringLiteral("Width:"));
        QCOMPARE(dialog.heightLabel->text(), QStringLiteral("Height:"));
        QCOMPARE(dialog.previewCanvas->cursor().shape(), Qt::ArrowCursor);
    }

    void aDragPastTheEdge_KeepsItsMovingCornerOnTheEdge()
    {
        frmDualPictureCrop dialog(Gradient(1000, 750));
        dialog.show();
        QTest::mousePress(dialog.previewCanvas, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseMove(dialog.previewCanvas, QPoint(-40, 900));
        // The button is still down, so this is the selection during the drag. From the anchor 100,
        // 100 the pointer at -40, 900 is held to 0, 599, and the corners come out ordered: left 0,
        // top 100, right 100, bottom 599.
        QCOMPARE(dialog.selection(), std::optional<CropSelection>(CropSelection{0, 100, 100, 599}));
        QTest::mouseMove(dialog.previewCanvas, QPoint(950, -3));
        // The same anchor with the pointer on the opposite side: 950, -3 is held to 799, 0. Width
        // is 799 - 100 = 699 and height 100 - 0 = 100, as the labels say.
        QCOMPARE(dialog.selection(), std::optional<CropSelection>(CropSelection{100, 0, 799, 100}));
        QCOMPARE(dialog.widthLabel->text(), QStringLiteral("Width: 699"));
        QCOMPARE(dialog.heightLabel->text(), QStringLiteral("Height: 100"));
        QTest::mouseRelease(dialog.previewCanvas, Qt::LeftButton, {}, QPoint(950, -3));
        QVERIFY(dialog.cropButton->isEnabled());
    }

    void cropsTheWholeCanvasOfA1000x750Picture_To998x748()
    {
        const Picture source = Gradient(1000, 750);
        frmDualPictureCrop dialog(source);
        dialog.show();
        // Anchored on the far corner, dragged past the top-left: the whole canvas, 0, 0 to 799, 599.
        QTest::mousePress(dialog.previewCanvas, Qt::LeftButton, {}, QPoint(799, 599));
        QTest::mouseMove(dialog.previewCanvas, QPoint(-10, -10));
        QTest::mouseRelease(dialog.previewCanvas, Qt::LeftButton, {}, QPoint(-10, -10));
        QCOMPARE(dialog.selection(), std::optional<CropSelection>(CropSelection{0, 0, 799, 599}));
        QCOMPARE(dialog.widthLabel->text(), QStringLiteral("Width: 799"));
        QCOMPARE(dialog.heightLabel->text(), QStringLiteral("Height: 599"));
        QVERIFY(dialog.cropButton->isEnabled());
        QTest::mouseClick(dialog.cropButton, Qt::LeftButton);
        QCOMPARE(dialog.outcome().result, CropResult::Cropped);
        QVERIFY(!dialog.isVisible());
        // The sizes agree with a scale of 0.8 and fractions dropped: 799 / 0.8 = 998.75 and 599 /
        // 0.8 = 748.75. A full selection therefore loses the last two columns and rows of the
        // source.
        QCOMPARE(dialog.outcome().first, source.copy(0, 0, 998, 748));
        QVERIFY(dialog.outcome().second.isNull());
    }

    void aDragUpAndLeftGivesTheSameRectangle()
    {
        frmDualPictureCrop dialog(Gradient(800, 600));
        dialog.show();
        Drag(dialog, QPoint(300, 200), QPoint(100, 50));
        // A copy, taken before the second drag replaces the selection.
        const auto backwards = dialog.selection();
        Drag(dialog, QPoint(100, 50), QPoint(300, 200));
        QCOMPARE(dialog.selection(), backwards);
        // Without this the test would also pass if both drags had left no selection.
        QCOMPARE(backwards, std::optional<CropSelection>(CropSelection{100, 50, 300, 200}));
    }

    void shiftDrawsASquare_WhoseCropRunsPastTheBottom()
    {
        const Picture source = Gradient(800, 600);
        frmDualPictureCrop dialog(source);
        dialog.show();
        // Shift is set on the scripted services, not on the mouse events, which Drag sends without
        // modifiers.
        ui->modifiers = Qt::ShiftModifier;
        // The drag is 200 wide and 20 high, and the longer side sets the square. It runs from y =
        // 500 to 700, 100 rows beyond the 600 the picture has.
        Drag(dialog, QPoint(100, 500), QPoint(300, 520));
        QCOMPARE(dialog.widthLabel->text(), QStringLiteral("Width: 200"));
        QCOMPARE(dialog.heightLabel->text(), QStringLiteral("Height: 200"));
        QTest::mouseClick(dialog.cropButton, Qt::LeftButton);
        const Picture &cropped = dialog.outcome().first;
        QCOMPARE(cropped.size(), QSize(200, 200));
        // The upper half comes from the source's last 100 rows; the half below the picture must be
        // white.
        QCOMPARE(cropped.copy(0, 0, 200, 100), source.copy(100, 500, 200, 100));
        QCOMPARE(cropped.copy(0, 100, 200, 100), White(200, 100));
    }

    void aClickWithoutADrag_RemovesTheRectangle_AndKeepsCropDisabled()
    {
        frmDualPictureCrop dialog(Gradient(400, 300));
        dialog.show();
        // A press and release at one point, with no rectangle there before; the click further down
        // repeats this with one to remove.
        QTest::mouseClick(dialog.previewCanvas, Qt::LeftButton, {}, QPoint(50, 50));
        QVERIFY(!dialog.cropButton->isEnabled());

        Drag(dialog, QPoint(50, 50), QPoint(150, 120));
        QVERIFY(dialog.cropButton->isEnabled());
        // Proves that the rectangle is drawn at all, so that the equality after the second click
        // means it was removed.
        QVERIFY(Shown(dialog.previewCanvas) != dialog.preview());
        QTest::mouseClick(dialog.previewCanvas, Qt::LeftButton, {}, QPoint(60, 60));
        QVERIFY(!dialog.selection());
        QVERIFY(!dialog.cropButton->isEnabled());
        QCOMPARE(Shown(dialog.previewCanvas), dialog.preview());
        // The labels keep the last drag's numbers.
        QCOMPARE(dialog.widthLabel->text(), QStringLiteral("Width: 100"));
    }

    void aDragOfNoWidthOrHeight_LeavesNothingToCrop()
    {
        frmDualPictureCrop dialog(Gradient(400, 300));
        dialog.show();
        // Both points have x = 50, so the width is 0 although the height is 150; the second drag
        // has the sides the other way round.
        Drag(dialog, QPoint(50, 50), QPoint(50, 200));
        QVERIFY(!dialog.selection());
        QVERIFY(!dialog.cropButton->isEnabled());
        Drag(dialog, QPoint(50, 50), QPoint(200, 50));
        QVERIFY(!dialog.cropButton->isEnabled());
        QCOMPARE(Shown(dialog.previewCanvas), dialog.preview());
    }

    void theRectangleIsDrawnOverAnUnchangedPreview()
    {
        frmDualPictureCrop dialog(Gradient(400, 300));
        dialog.show();
        Drag(dialog, QPoint(40, 30), QPoint(140, 90));
        const Picture shown = Shown(dialog.previewCanvas);
        // The rectangle covers columns 40 to 139 and rows 30 to 89, hence a copy of 100 x 60.
        QCOMPARE(shown.copy(40, 30, 100, 60), ShadeSelection(dialog.preview(), {40, 30, 140, 90}));
        QCOMPARE(shown.copy(0, 0, 400, 30), dialog.preview().copy(0, 0, 400, 30));
        // Starts at column 140, the first one right of the rectangle, so shading one column too
        // far would fail here.
        QCOMPARE(shown.copy(140, 30, 260, 270), dialog.preview().copy(140, 30, 260, 270));
    }

    void cancelHandsBackNothing_AndLeavesThePictures()
    {
        const Picture first = Gradient(400, 300);
        const Picture second = White(400, 300);
        for (const auto &how : {QStringLiteral("button"), QStringLiteral("escape"), QStringLiteral("close")}) {
            // A new dialog for each way out, since each of them closes it.
            frmDualPictureCrop dialog(first, second);
            dialog.show();
            Drag(dialog, QPoint(10, 10), QPoint(100, 100));
            if (how == QStringLiteral("button"))
                QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);
            else if (how == QStringLiteral("escape"))
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                dialog.close();
            QVERIFY2(!dialog.isVisible(), qPrintable(how));
            QCOMPARE(dialog.outcome().result, CropResult::Cancelled);
            QVERIFY2(dialog.outcome().first.isNull() && dialog.outcome().second.isNull(), qPrintable(how));
            // Equal cache keys mean the dialog still shares the caller's pixel data: a picture
            // that had been written to would have detached and taken a new key.
            QCOMPARE(dialog.first().cacheKey(), first.cacheKey());
            QCOMPARE(dialog.second().cacheKey(), second.cacheKey());
        }
    }

    void returnCropsOnlyOnceARectangleIsShown()
    {
        const Picture source = Gradient(400, 300);
        frmDualPictureCrop dialog(source);
        dialog.show();
        // With no rectangle yet, Return must neither crop nor close; the same key does both after
        // the drag.
        QTest::keyClick(&dialog, Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        Drag(dialog, QPoint(10, 20), QPoint(110, 70));
        QTest::keyClick(&dialog, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.outcome().first, source.copy(10, 20, 100, 50));
    }

    void aPairIsCutWithOneRectangle_TheSecondStretchedOnlyInThePreview()
    {
        const Picture first = Gradient(800, 600);
        const Picture second = Gradient(400, 300).mirrored(true, false);
        frmDualPictureCrop dialog(first, second);
        dialog.show();
        // In the preview both pictures are brought to 800 x 600, which doubles the second one's
        // sides.
        QCOMPARE(dialog.preview(),
                 ComposeCropPreview(PreviewLayer(first, {800, 600}), PreviewLayer(second, {800, 600})));
        Drag(dialog, QPoint(300, 200), QPoint(500, 400));
        QTest::mouseClick(dialog.cropButton, Qt::LeftButton);
        QCOMPARE(dialog.outcome().first, first.copy(300, 200, 200, 200));
        const Picture &secondCut = dialog.outcome().second;
        QCOMPARE(secondCut.size(), QSize(200, 200));
        // The rectangle is applied to the second picture in its own pixels, not scaled down by
        // half. From 300, 200 a 400 x 300 picture has 100 x 100 pixels left, and the right half of
        // the cut, past its edge, is white.
        QCOMPARE(secondCut.copy(0, 0, 100, 100), second.copy(300, 200, 100, 100));
        QCOMPARE(secondCut.copy(100, 0, 100, 200), White(100, 200));
    }

    void aPictureTooWideToFit_GetsAPreviewAndTheDialogGrowsAroundIt()
    {
        frmDualPictureCrop dialog(White(32767, 60));
        QVERIFY(dialog.fit().scale > 0.02);
        // 819 / 32767 is about 0.025, at which 60 rows come to 1.5, cut to a single one. The
        // canvas outgrows the usual width of 800, so the dialog widens to 819 and keeps its
        // height.
        QCOMPARE(dialog.previewCanvas->size(), QSize(819, 1));
        QCOMPARE(dialog.size(), QSize(819, 654));
        // right() is the last column inside the button, 798, and the dialog's last is 818, so the
        // button keeps 20 columns to its right in the widened dialog.
        QCOMPARE(dialog.cropButton->geometry().right(), 819 - 21);
    }

    void aNilFirstPictureIsTheCallersError()
    {
        QVERIFY_THROWS_EXCEPTION(NilObjectException, frmDualPictureCrop{Picture()});
    }

    void callersRunItFromTheirWindow_AndLearnHowItEnded()
    {
        QWidget window;
        window.show();
        const Picture left = Gradient(640, 480);
        const Picture right = White(640, 480);

        // Registered before the call, because RunDualPictureCrop returns its outcome after the
        // dialog has ended, and the handler is what ends it.
        ui->expectModal([](QDialog &shown) {
            // A cast to a reference throws if some other dialog is shown, instead of going on with
            // a null pointer.
            auto &dialog = dynamic_cast<frmDualPictureCrop &>(shown);
            Drag(dialog, QPoint(10, 10), QPoint(110, 60));
            QTest::mouseClick(dialog.cropButton, Qt::LeftButton);
            return dialog.result();
        });
        const CropOutcome cropped = RunDualPictureCrop(&window, left, right);
        QCOMPARE(cropped.result, CropResult::Cropped);
        QCOMPARE(cropped.first, left.copy(10, 10, 100, 50));
        QCOMPARE(cropped.second, right.copy(10, 10, 100, 50));

        ui->expectModal([](QDialog &shown) {
            QTest::mouseClick(dynamic_cast<frmDualPictureCrop &>(shown).cancelButton, Qt::LeftButton);
            return shown.result();
        });
        // Called with one picture this time, and the outcome must hold none.
        const CropOutcome cancelled = RunDualPictureCrop(&window, left);
        QCOMPARE(cancelled.result, CropResult::Cancelled);
        QVERIFY(cancelled.first.isNull());
        QVERIFY(cancelled.second.isNull());
    }
};

// The class declares Q_OBJECT in a source file, so its generated moc code is included below, after
// the complete class.
QUENDREL_TEST_MAIN(DualPictureCropTest)
#include "dual_picture_crop_qtest.moc"
