/*
 * Drives the stereo window through its menu commands, sliders, keys and labels, then reads the
 * outcome from its fields. Answers to file dialogs, modal dialogs and messages are queued on `ui`
 * before the command that asks for them, in the order they will be asked. Besides the resulting
 * pictures, several tests count conversions or watch `isDirty`, since a command that converts once
 * too often or not at all can still leave the right picture behind. The window is closed after
 * each test, so offsets and pictures do not carry over.
 */
#include "support/PixelFixtures.h"
#include "support/ScriptedUiServices.h"
#include "support/ScriptedUiTest.h"
#include "support/TestEnvironment.h"
#include "support/WindowTestSupport.h"

#include "app/Exceptions.h"
#include "picture/ConvertErrorDrawing.h"
#include "picture_files/PictureFileIO.h"
#include "picture_ui/frmDualPictureCrop.h"
#include "stereo_pair/PreviewCanvas.h"
#include "stereo_pair/StereoPairTestSupport.h"
#include "stereo_pair/frmCompressionQuality.h"
#include "stereo_pair/frmDualImages.h"
#include "stereo_pair/frmRotateDegree.h"
#include "stereo_pair/frmScrollOffset.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

/// The stereo-pair window's editing commands: combined pictures, offsets, swap, turns, crops, quality.
class DualImagesEditTest : public ScriptedUiTest
{
    Q_OBJECT

private:
    TestFolder myDir;

    /// A window holding a converted pair of two different coordinate pictures, from two files of one size.
    class frmDualImages *PairWindow(int width, int height)
    {
        // The word `class` is needed because a function of the same name hides the type; the call
        // on the right is that function, which gives the window.
        class frmDualImages *w = frmDualImages();
        ui->expectOpenFile(myDir.Png(QStringLiteral("L.png"), CoordinatePicture(width, height)));
        Choose(w, "mnuOpenLeftPicture");
        // Mirrored so that the two views differ; with equal pictures a swap or a command applied
        // to the wrong side would go unnoticed.
        Picture right = CoordinatePicture(width, height).mirrored(true, false);
        ui->expectOpenFile(myDir.Png(QStringLiteral("R.png"), right));
        Choose(w, "mnuOpenRightPicture");
        return w;
    }

    /// Counts the conversions that reach the result area: each one repaints it once, at once.
    static std::shared_ptr<int> CountConversions(class frmDualImages *w)
    {
        // Wait for the first exposure before counting, or the paint that comes with showing the
        // window could be taken for a conversion.
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("The window was not exposed: repaints cannot be counted.");
        // The count is shared because the callback stays in the window after this function
        // returns. The earlier paint callback is kept and still called, so the drawing itself does
        // not change.
        auto count = std::make_shared<int>(0);
        auto paint = w->convertedPictureCanvas->Paint;
        w->convertedPictureCanvas->Paint = [count, paint](QPainter &g) {
            ++*count;
            paint(g);
        };
        return count;
    }

    // Gives a scripted user that enters `text` and confirms, in either the offset or the degrees
    // dialog, whichever it finds at run time. QLineEdit::setText does not consult a validator, so
    // a test can enter text that typing might not allow.
    static std::function<int(QDialog &)> TypeInto(const QString &text)
    {
        return [text](QDialog &dialog) {
            if (auto *offset = qobject_cast<frmScrollOffset *>(&dialog)) {
                offset->offsetField->setText(text);
                offset->okButton->click();
            } else if (auto *degrees = qobject_cast<frmRotateDegree *>(&dialog)) {
                degrees->degreesField->setText(text);
                degrees->rotateButton->click();
            }
            return int(QDialog::Accepted);
        };
    }

    /// The crop dialog's user: drags from `from` to `to` on its preview and crops.
    static std::function<int(QDialog &)> CropBetween(QPoint from, QPoint to)
    {
        // The mouse handlers are called directly with preview coordinates, in the order press,
        // drag, release, and the crop button then takes the rectangle they leave. The end point is
        // exclusive: a drag from 10 to 60 gives 50 columns.
        return [from, to](QDialog &dialog) {
            auto &crop = static_cast<frmDualPictureCrop &>(dialog);
            crop.OnPreviewMouseDown(from.x(), from.y());
            crop.OnPreviewMouseDrag(to.x(), to.y());
            crop.OnPreviewMouseUp(to.x(), to.y());
            crop.cropButton->click();
            return int(QDialog::Accepted);
        };
    }

private slots:
    void cleanup()
    {
        // This slot takes the place of the base class's one, so the base cleanup has to be called
        // by hand. The window is closed after it.
        ScriptedUiTest::cleanup();
        CloseDualImages();
    }

    void combinedPicturesSplitIntoTwoViews_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("view");
        QTest::addColumn<QPoint>("rightStart"); // where the right view's first pixel comes from
        QTest::newRow("side by side 2000")
            << "mnuOpenDualImage" << QSize(2000, 750) << QSize(1000, 750) << QPoint(1000, 0);
        // In each row the right view starts at the combined length minus the view's length. Here
        // that is 1001 - 500 = 501, so the odd middle column, 500, belongs to neither view.
        QTest::newRow("side by side 1001")
            << "mnuOpenDualImage" << QSize(1001, 750) << QSize(500, 750) << QPoint(501, 0);
        QTest::newRow("top/bottom half 1200")
            << "mnuOpenTopBottomHalf" << QSize(800, 1200) << QSize(800, 600) << QPoint(0, 600);
        // The full layout has a gap of 45 rows between the views: (1245 - 45) / 2 = 600 rows each,
        // and the lower view starts at 1245 - 600 = 645.
        QTest::newRow("top/bottom full 1245")
            << "mnuOpenTopBottomFull" << QSize(800, 1245) << QSize(800, 600) << QPoint(0, 645);
        // One row more does not make the views taller, since 1201 / 2 truncates to 600. The spare
        // row widens the gap to 46, and the lower view still ends on the last row.
        QTest::newRow("top/bottom full 1246")
            << "mnuOpenTopBottomFull" << QSize(800, 1246) << QSize(800, 600) << QPoint(0, 646);
    }

    void combinedPicturesSplitIntoTwoViews()
    {
        QFETCH(QString, command);
        QFETCH(QSize, picture);
        QFETCH(QSize, view);
        QFETCH(QPoint, rightStart);
        class frmDualImages *w = frmDualImages();
        w->horizontalOffsetSlider->setValue(25); // a split keeps the offsets
        const Picture combined = CoordinatePicture(picture.width(), picture.height());
        ui->expectOpenFile(myDir.Png(QStringLiteral("Pair.stereo.png"), combined));
        Choose(w, command.toLatin1().constData());
        QCOMPARE(w->pLeft.size(), view);
        QCOMPARE(w->pRight.size(), view);
        // The left view's last pixel and the right view's first one together pin down where the
        // picture was cut.
        QCOMPARE(w->pLeft.pixel(view.width() - 1, view.height() - 1),
                 combined.pixel(view.width() - 1, view.height() - 1));
        QCOMPARE(w->pRight.pixel(0, 0), combined.pixel(rightStart));
        // Qt keeps the `[*]` placeholder for unsaved changes in the title text, so it is removed
        // before comparing.
        QCOMPARE(w->windowTitle().remove(QStringLiteral("[*]")), QStringLiteral("Dual Images - Pair.stereo.png"));
        // The suggested name is cut at the first dot, so `Pair.stereo.png` gives `Pair`, while the
        // title keeps the full file name.
        QCOMPARE(w->OriginalFileName, QStringLiteral("Pair Anaglyph"));
        QCOMPARE(w->XAlignment, 25);
        QVERIFY(w->fLeft.isEmpty());
        QCOMPARE(w->pImage.size(), view);
    }

    void aPictureTooSmallToSplitIsRefusedAndChangesNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QSize>("picture");
        // Half of a single column or row truncates to 0, which would leave both views empty.
        QTest::newRow("side by side, 1 wide") << "mnuOpenDualImage" << QSize(1, 50);
        QTest::newRow("top/bottom half, 1 high") << "mnuOpenTopBottomHalf" << QSize(50, 1);
        // After the gap of 45 rows only one row is left for two views, which is 0 rows each. A
        // height of 47 would be the first to leave one row per view.
        QTest::newRow("top/bottom full, 46 high") << "mnuOpenTopBottomFull" << QSize(50, 46);
    }

    void aPictureTooSmallToSplitIsRefusedAndChangesNothing()
    {
        QFETCH(QString, command);
        QFETCH(QSize, picture);
        class frmDualImages *w = PairWindow(30, 20);
        // Cache keys are stricter than comparing pixels: they also show that the views and the
        // result were not rebuilt with the same content.
        const qint64 left = w->pLeft.cacheKey();
        const qint64 result = w->pImage.cacheKey();
        ui->expectOpenFile(myDir.Png(QStringLiteral("tiny.png"), CoordinatePicture(picture.width(), picture.height())));
        ui->expectMessage();
        Choose(w, command.toLatin1().constData());
        QCOMPARE(ui->messages.last(), QStringLiteral("2|Error opening picture."));
        QCOMPARE(w->pLeft.cacheKey(), left);
        QCOMPARE(w->pImage.cacheKey(), result);
        // The title still names the pair's left file; opening the right one after it did not
        // change the title either.
        QCOMPARE(w->windowTitle().remove(QStringLiteral("[*]")), QStringLiteral("Dual Images - L.png"));
    }

    void aCancelledSplitStillConvertsButACancelledMpoDoesNot()
    {
        class frmDualImages *w = PairWindow(30, 20);
        const auto conversions = CountConversions(w);
        // An empty path stands for a cancelled file dialog.
        ui->expectOpenFile(QString());
        Choose(w, "mnuOpenDualImage");
        QCOMPARE(*conversions, 1);
        ui->expectOpenFile(QString());
        Choose(w, "mnuOpenMPO");
        // The count is still the 1 from the cancelled split, so cancelling this command adds no
        // conversion.
        QCOMPARE(*conversions, 1);
        // The last log entry holds the filter of the file dialog, which must offer MPO files
        // without a choice for other images.
        QVERIFY(ui->log.last().contains(QStringLiteral("MPO (*.mpo")));
        QVERIFY(!ui->log.last().contains(QStringLiteral("All Images")));
    }

    void aNewLeftPictureRefitsTheSlidersWithoutConversionsOfTheirOwn()
    {
        class frmDualImages *w = frmDualImages();
        ui->expectOpenFile(myDir.Png(QStringLiteral("Pair.png"), CoordinatePicture(60, 20)));
        Choose(w, "mnuOpenDualImage"); // both sides, with the sliders as built
        // The range the window is built with reaches 300, which the range for the next picture
        // will not.
        w->horizontalOffsetSlider->setValue(300);
        QCOMPARE(w->horizontalOffsetLabel->text(), QStringLiteral("+300"));
        const auto conversions = CountConversions(w);
        ui->expectOpenFile(myDir.Png(QStringLiteral("Wide.png"), CoordinatePicture(1000, 750)));
        Choose(w, "mnuOpenLeftPicture");
        // The narrower range pulls 300 in silently; only the move to 0 and the load itself convert.
        QCOMPARE(*conversions, 2);
        // Both sliders get the same limit, 136 for a 1000 x 750 picture. The old offset of 300
        // lies outside it and would stop at 136, but a new left picture sends the offset back to
        // 0.
        QCOMPARE(w->horizontalOffsetSlider->minimum(), -136);
        QCOMPARE(w->horizontalOffsetSlider->maximum(), 136);
        QCOMPARE(w->horizontalOffsetSlider->pageStep(), 2);
        QCOMPARE(w->verticalOffsetSlider->maximum(), 136);
        QCOMPARE(w->XAlignment, 0);
        QCOMPARE(w->horizontalOffsetLabel->text(), QStringLiteral("0"));

        // A new right picture keeps offsets and ranges.
        w->horizontalOffsetSlider->setValue(25);
        w->verticalOffsetSlider->setValue(-10);
        ui->expectOpenFile(myDir.Png(QStringLiteral("Other.png"), CoordinatePicture(1000, 750)));
        Choose(w, "mnuOpenRightPicture");
        QCOMPARE(w->XAlignment, 25);
        QCOMPARE(w->YAlignment, -10);
        QCOMPARE(w->verticalOffsetLabel->text(), QStringLiteral("-10"));
        QCOMPARE(w->horizontalOffsetSlider->maximum(), 136);
    }

    void arrowKeysMoveTheRightPictureByOneOrFiveWithShift()
    {
        class frmDualImages *w = PairWindow(30, 20);
        const auto conversions = CountConversions(w);
        // The window acts when the key is released, so a release alone is enough for one step.
        QTest::keyRelease(w, Qt::Key_Right);
        QCOMPARE(w->XAlignment, 1);
        QCOMPARE(*conversions, 1);
        // The Shift state is read through the UI services and not from the key event, so it is set
        // there and stays set until it is cleared below.
        ui->modifiers = Qt::ShiftModifier;
        QTest::keyRelease(w, Qt::Key_Right);
        // Shift makes the whole press worth five, not one plus five: the offset passes through 2
        // and ends at 6.
        QCOMPARE(w->XAlignment, 6);
        QCOMPARE(*conversions, 3); // a Shift press converts at +1, then at +5
        QTest::keyRelease(w, Qt::Key_Down);
        QCOMPARE(w->YAlignment, 5);
        ui->modifiers = Qt::NoModifier;
        QTest::keyRelease(w, Qt::Key_Up);
        QCOMPARE(w->YAlignment, 4);
        QTest::keyRelease(w, Qt::Key_Left);
        QCOMPARE(w->XAlignment, 5);
        // A letter key must not move anything; the exact offsets checked below would give it away.
        QTest::keyRelease(w, Qt::Key_A);
        // Through the window system, as a real key arrives with no control holding the focus.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // A click is a press and a release, yet it must move the picture by one step only, from 5
        // to 4.
        QTest::keyClick(w->windowHandle(), Qt::Key_Left);
        QCOMPARE(w->XAlignment, 4);
        QTest::keyClick(w->windowHandle(), Qt::Key_Right);
        QCOMPARE(w->XAlignment, 5);
        QCOMPARE(w->YAlignment, 4);
        QCOMPARE(w->horizontalOffsetLabel->text(), QStringLiteral("+5"));
    }

    void theValueLabelsOpenTheOffsetDialog()
    {
        class frmDualImages *w = PairWindow(30, 20);
        w->horizontalOffsetSlider->setValue(12);
        QString shown;
        ui->expectModal([&shown](QDialog &dialog) {
            // Read before the new text goes in. The field opens with the plain number 12, without
            // the plus sign that the label puts before positive offsets.
            shown = static_cast<frmScrollOffset &>(dialog).offsetField->text();
            return TypeInto(QStringLiteral("30"))(dialog);
        });
        QTest::mouseClick(w->horizontalOffsetLabel, Qt::LeftButton);
        QCOMPARE(shown, QStringLiteral("12"));
        QCOMPARE(w->XAlignment, 30);
        QCOMPARE(w->horizontalOffsetLabel->text(), QStringLiteral("+30"));

        ui->expectModal(TypeInto(QStringLiteral("-3.5")));
        QTest::mouseClick(w->verticalOffsetLabel, Qt::LeftButton);
        // The fraction is cut off toward zero: -3.5 gives -3, where rounding down would give -4.
        QCOMPARE(w->YAlignment, -3);
        QCOMPARE(w->verticalOffsetLabel->text(), QStringLiteral("-3"));

        ui->expectModal([](QDialog &dialog) {
            auto &offset = static_cast<frmScrollOffset &>(dialog);
            // 77 is typed but not confirmed, so the offset must still be the 30 set above.
            offset.offsetField->setText(QStringLiteral("77"));
            offset.cancelButton->click();
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(w->horizontalOffsetLabel, Qt::LeftButton);
        QCOMPARE(w->XAlignment, 30);

        // A number no slider can hold ends at the slider's end, never in undefined arithmetic.
        ui->expectModal(TypeInto(QString(400, u'9')));
        // 400 nines exceed the largest double, about 1.8e308, so the text cannot simply be read as
        // a number and cast to int.
        QTest::mouseClick(w->horizontalOffsetLabel, Qt::LeftButton);
        QCOMPARE(w->XAlignment, w->horizontalOffsetSlider->maximum());
    }

    void swappingTwiceGivesTheStartAndSizesTravelWithThePictures()
    {
        class frmDualImages *w = frmDualImages();
        ui->expectOpenFile(myDir.Png(QStringLiteral("A.png"), CoordinatePicture(400, 300)));
        Choose(w, "mnuOpenLeftPicture");
        const auto conversions = CountConversions(w);
        Choose(w, "mnuDISwapImages");
        QCOMPARE(*conversions, 0); // one picture only: nothing happens
        QVERIFY(w->pRight.isNull());

        // Flipped both ways and of another size, so the two views cannot be mistaken for each
        // other after a swap.
        const Picture b = CoordinatePicture(640, 480).mirrored(true, true);
        ui->expectOpenFile(myDir.Png(QStringLiteral("B.png"), b));
        Choose(w, "mnuOpenRightPicture");
        // A conversion may still be waiting on the timer after the load, so the test lets it
        // finish before it records the views.
        QTRY_VERIFY(!w->pendingConvertTimer->isActive());
        // The window's views after the load are the baseline, not the files, so the check holds
        // whatever the load did to their sizes.
        const Picture left = w->pLeft;
        const Picture right = w->pRight;
        Choose(w, "mnuDISwapImages");
        QCOMPARE(w->pLeft, right);
        QCOMPARE(w->pRight, left);
        Choose(w, "mnuDISwapImages");
        QCOMPARE(w->pLeft, left);
        QCOMPARE(w->pRight, right);
    }

    void aSwapOfTwoSizesTradesTheSizes()
    {
        class frmDualImages *w = frmDualImages();
        // The split gives two views of 400 x 300. Replacing the left one alone then leaves the
        // window with two different sizes.
        ui->expectOpenFile(myDir.Png(QStringLiteral("Pair.png"), CoordinatePicture(800, 300)));
        Choose(w, "mnuOpenDualImage");
        ui->expectOpenFile(myDir.Png(QStringLiteral("Big.png"), CoordinatePicture(640, 480)));
        Choose(w, "mnuOpenLeftPicture"); // no right file: the sizes stay apart
        QCOMPARE(w->pLeft.size(), QSize(640, 480));
        QCOMPARE(w->pRight.size(), QSize(400, 300));
        Choose(w, "mnuDISwapImages");
        QCOMPARE(w->pLeft.size(), QSize(400, 300));
        QCOMPARE(w->pRight.size(), QSize(640, 480));
        QCOMPARE(w->horizontalOffsetSlider->maximum(), 87); // the ranges stay as the left picture set them
    }

    void fourQuarterTurnsGiveTheStart()
    {
        class frmDualImages *w = PairWindow(30, 20);
        const Picture left = w->pLeft;
        const Picture right = w->pRight;
        Choose(w, "RotateBothImages90CW");
        QCOMPARE(w->pLeft.size(), QSize(20, 30));
        QCOMPARE(w->pLeft.pixel(0, 0), left.pixel(0, 19)); // the bottom row becomes the left column
        QCOMPARE(w->pImage.size(), QSize(20, 30));
        // Three more turns complete the full circle. Quarter turns only rearrange pixels, so the
        // result must equal the start exactly, with no loss from smoothing.
        for (int turn = 0; turn < 3; ++turn)
            Choose(w, "RotateBothImages90CW");
        QCOMPARE(w->pLeft, left);
        QCOMPARE(w->pRight, right);
    }

    void aQuarterTurnOfOneSideTurnsWhatThereIs()
    {
        class frmDualImages *w = frmDualImages();
        ui->expectOpenFile(myDir.Png(QStringLiteral("A.png"), CoordinatePicture(30, 20)));
        Choose(w, "mnuOpenLeftPicture");
        Choose(w, "RotateBothImages90CW");
        QCOMPARE(w->pLeft.size(), QSize(20, 30));
        QVERIFY(w->pRight.isNull());
        // A result needs both views, so turning a lone left picture must not produce one.
        QVERIFY(w->pImage.isNull());
    }

    void turningBySomeDegrees()
    {
        class frmDualImages *w = PairWindow(400, 300);
        const Picture left = w->pLeft;
        // Turning by 0 degrees must give back the same pixels, with no resampling or white border.
        ui->expectModal(TypeInto(QStringLiteral("0")));
        Choose(w, "RotateLeftImagexDegrees");
        QCOMPARE(w->pLeft, left);

        ui->expectModal(TypeInto(QStringLiteral("90")));
        Choose(w, "RotateRightImagexDegrees");
        // A 400 x 300 view turned by 90 degrees would be 300 x 400, but the view keeps its old
        // size. The sides are filled with white, and 100 of the turned rows do not fit.
        QCOMPARE(w->pRight.size(), QSize(400, 300));
        // The turned picture is 300 wide: white bands of about 50 columns on each side.
        QCOMPARE(w->pRight.pixel(10, 150), qRgb(255, 255, 255));
        // Column 389 is as far from the right edge as column 10 is from the left, so this pair of
        // checks also shows that the turned picture is centred.
        QCOMPARE(w->pRight.pixel(389, 150), qRgb(255, 255, 255));
        QVERIFY(w->pRight.pixel(200, 150) != qRgb(255, 255, 255));
        QCOMPARE(w->pLeft, left);
    }

    void turningBySomeDegreesNeedsThatSidesPicture()
    {
        class frmDualImages *w = frmDualImages();
        Choose(w, "RotateLeftImagexDegrees"); // no dialog: the scripted user would report it
        QVERIFY(w->pLeft.isNull());
    }

    void cropOriginalsWithARectangleAndWithCancel()
    {
        class frmDualImages *w = PairWindow(200, 100);
        const Picture left = w->pLeft;
        const Picture right = w->pRight;
        // The rectangle is 60 - 10 = 50 wide and 70 - 20 = 50 high, and both views are cut by the
        // same one. The last pixel kept, (49, 49), therefore comes from (59, 69).
        ui->expectModal(CropBetween(QPoint(10, 20), QPoint(60, 70)));
        Choose(w, "mnuCrop");
        QCOMPARE(w->pLeft.size(), QSize(50, 50));
        QCOMPARE(w->pLeft.pixel(0, 0), left.pixel(10, 20));
        QCOMPARE(w->pRight.pixel(49, 49), right.pixel(59, 69));
        QCOMPARE(w->pImage.size(), QSize(50, 50));

        // Cleared so that the check at the end sees what the cancelled crop does and not what the
        // first crop left behind.
        w->isDirty = false;
        const Picture cropped = w->pLeft;
        ui->expectModal([](QDialog &dialog) {
            static_cast<frmDualPictureCrop &>(dialog).cancelButton->click();
            return int(QDialog::Rejected);
        });
        Choose(w, "mnuCrop");
        QCOMPARE(w->pLeft, cropped);
        QVERIFY(w->isDirty); // the cancelled crop still converts
    }

    void cropConvertedCropsTheResultAlone()
    {
        class frmDualImages *w = PairWindow(200, 100);
        w->isDirty = false;
        const Picture result = w->pImage;
        ui->expectModal(CropBetween(QPoint(0, 0), QPoint(80, 40)));
        Choose(w, "mnuDualCropConverted");
        QCOMPARE(w->pImage.size(), QSize(80, 40));
        // The crop starts at (0, 0), so pixels keep their positions, and (79, 39) is the last one
        // inside it.
        QCOMPARE(w->pImage.pixel(79, 39), result.pixel(79, 39));
        QCOMPARE(w->pLeft.size(), QSize(200, 100));
        // Cropping the result does not mark it as unsaved, unlike cropping the originals, which
        // converts again.
        QVERIFY(!w->isDirty);

        const Picture cropped = w->pImage;
        ui->expectModal([](QDialog &) { return int(QDialog::Rejected); });
        Choose(w, "mnuDualCropConverted");
        QCOMPARE(w->pImage, cropped);

        w->horizontalOffsetSlider->setValue(3); // any conversion replaces the cropped result
        QCOMPARE(w->pImage.size(), QSize(200, 100));
    }

    void aCropThatFailsKeepsTheSourcesAndShowsTheErrorInTheResult()
    {
        class frmDualImages *w = PairWindow(200, 100);
        w->isDirty = false;
        const Picture left = w->pLeft;
        const Picture right = w->pRight;
        // Throwing from the scripted user stands for a failure while the crop dialog is up. The
        // command has to catch it, keep the sources and put the error picture in place of the
        // result.
        const auto fail = [](QDialog &) -> int { throw OutOfBoundsException(QStringLiteral("No room for the crop.")); };
        ui->expectModal(fail);
        Choose(w, "mnuCrop");
        QCOMPARE(w->pLeft, left);
        QCOMPARE(w->pRight, right);
        QCOMPARE(w->pImage, ConvertErrorCopy());
        QVERIFY(!w->isDirty);

        // Moving the slider converts again and replaces the error picture. Without this step the
        // check after the second failure would pass on the picture left by the first.
        w->horizontalOffsetSlider->setValue(1);
        ui->expectModal(fail);
        Choose(w, "mnuDualCropConverted");
        QCOMPARE(w->pImage, ConvertErrorCopy());
        QCOMPARE(w->pLeft, left);
    }

    void cropCommandsNeedTheirPictures()
    {
        class frmDualImages *w = frmDualImages();
        // A fresh window has neither sources nor a result, so each command must stop at its own
        // message without opening a crop dialog.
        ui->expectMsgBox();
        Choose(w, "mnuCrop");
        ui->expectMsgBox();
        Choose(w, "mnuDualCropConverted");
        QCOMPARE(ui->messages, QStringList({QStringLiteral("msgbox|Please select images before cropping."),
                                            QStringLiteral("msgbox|Please convert the images before cropping.")}));
    }

    void compressionQualityComesBackAndCancelKeepsIt()
    {
        class frmDualImages *w = PairWindow(20, 10);
        int handedIn = 0;
        // Capturing the local by reference works because the callback runs inside the Choose call
        // below, while `handedIn` is still in scope.
        ui->expectModal([&handedIn](QDialog &dialog) {
            auto &quality = static_cast<frmCompressionQuality &>(dialog);
            handedIn = quality.qualitySlider->value();
            quality.qualitySlider->setValue(37);
            quality.okButton->click();
            return int(QDialog::Accepted);
        });
        Choose(w, "FileCompressionQuality");
        // A new window starts at full quality, 100.
        QCOMPARE(handedIn, 100);
        QCOMPARE(w->CompressionQuality, 37);

        ui->expectModal([](QDialog &dialog) {
            auto &quality = static_cast<frmCompressionQuality &>(dialog);
            // The slider is moved before Cancel, so a dialog that passed its current value on
            // regardless would turn 37 into 80.
            quality.qualitySlider->setValue(80);
            quality.cancelButton->click();
            return int(QDialog::Rejected);
        });
        Choose(w, "FileCompressionQuality");
        QCOMPARE(w->CompressionQuality, 37);

        // The dialog opens at the quality kept, and only "OK" hands one back.
        ui->expectModal([&handedIn](QDialog &dialog) {
            handedIn = static_cast<frmCompressionQuality &>(dialog).qualitySlider->value();
            return int(QDialog::Accepted);
        });
        Choose(w, "FileCompressionQuality");
        QCOMPARE(handedIn, 37);
        QCOMPARE(w->CompressionQuality, 37);

        // Here the dialog is shown and answered by keyboard, and its own result goes back. The
        // slider's minimum is 1, so that is the lowest quality the window can receive from it.
        ui->expectModal([](QDialog &dialog) {
            auto &quality = static_cast<frmCompressionQuality &>(dialog);
            quality.show();
            quality.qualitySlider->triggerAction(QAbstractSlider::SliderToMinimum);
            QTest::keyClick(quality.qualitySlider, Qt::Key_Return);
            return quality.result();
        });
        Choose(w, "FileCompressionQuality");
        QCOMPARE(w->CompressionQuality, 1);

        // The chosen quality is the one Save Picture writes with.
        ui->expectSaveFile(myDir.filePath(QStringLiteral("q.jpg")));
        Choose(w, "FileSavePicture");
        QVERIFY(QFile::exists(myDir.filePath(QStringLiteral("q.jpg"))));
    }
};

QUENDREL_TEST_MAIN(DualImagesEditTest)
#include "dual_images_edit_qtest.moc"
