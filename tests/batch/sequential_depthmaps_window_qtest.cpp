// The "Batch - Sequential Depthmaps" window driven as a user would: its starting look, the pickers and
// previews, the depth label, a run with its Close/Cancel button, and closing during a run.

#include "support/PixelFixtures.h"
#include "support/ScriptedUiServices.h"
#include "support/TestEnvironment.h"

#include "BatchWindowTest.h"

#include "batch/BatchPreviewCanvas.h"
#include "batch/frmSequentialDepthmaps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

using Window = class frmSequentialDepthmaps;

// Qt Test runs the private slots one by one. Those that need folders choose them through the
// window's own buttons, with the dialogs answered by the scripted ui. Checks shared with other
// batch windows sit in the base class and get this window's widgets, menu item names or member
// pointers as arguments.
class SequentialDepthmapsWindowTest : public BatchWindowTest<Window>
{
    Q_OBJECT

private:
    /// A folder of `count` pictures of one colour, 24 x 8, the size the runs here convert.
    QString PairFolder(const QString &name, int count, QRgb colour)
    {
        // The empty list means that no other files are put in front of the pictures.
        return PictureFolder(name, count, colour, {}, QSize(24, 8));
    }

    Window *ReadyWindow(int pictures, int maps)
    {
        // The name belongs to both a class and a function. Written plainly it means the function,
        // which returns the window; the class needs the word "class", as in the alias above.
        Window *w = frmSequentialDepthmaps();
        // Each answer has to be queued before its click, because click() opens the dialog and
        // handles its result before it returns.
        ui->expectChooseFolder(PairFolder(QStringLiteral("pictures"), pictures, qRgb(200, 100, 50)));
        w->sourceFolderButton->click();
        ui->expectChooseFolder(PairFolder(QStringLiteral("maps"), maps, qRgb(0, 0, 0)));
        w->depthFolderButton->click();
        ui->expectChooseFolder(Folder(QStringLiteral("dest")));
        w->destinationFolderButton->click();
        return w;
    }

    /// What a run locks.
    static QList<QWidget *> RunLocked(Window *w)
    {
        // The checks for a running and an idle window share this list, so a control that a run
        // should lock has to be added here.
        return {w->sourceBox, w->destinationBox, w->outputOptionsBox, w->startButton};
    }

private slots:
    // Qt Test calls init and cleanup around each test function, but finds them only as slots of
    // this class. The base is a template, which cannot carry Q_OBJECT, so they are forwarded by
    // hand.
    void init() { BatchWindowTest::init(); }
    void cleanup() { BatchWindowTest::cleanup(); }

    void aNewWindowStartsWithTheDefaults()
    {
        Window *w = frmSequentialDepthmaps();
        CheckANewWindow(w, QStringLiteral("Batch - Sequential Depthmaps"), QSize(808, 438));
        QCOMPARE(w->glassesMenu->count(), 5);
        QCOMPARE(w->glassesMenu->itemText(4), QStringLiteral("Green / Magenta (Left Eye Green)"));
        QCOMPARE(w->depthSlider->value(), 7);
        QCOMPARE(w->depthSlider->minimum(), 1);
        QCOMPARE(w->depthSlider->maximum(), 10);
        QCOMPARE(w->depthSlider->pageStep(), 2);
        QCOMPARE(w->depthValueLabel->text(), QStringLiteral("7"));
        QVERIFY(w->scaleDepthmapBox->isChecked());
        QVERIFY(w->sequentialNameButton->isChecked() && !w->originalNameButton->isChecked());
        QCOMPARE(w->sourceFolderButton->text(), QStringLiteral("Image Folder"));
        QCOMPARE(w->depthFolderButton->text(), QStringLiteral("Depthmap Folder"));
        QCOMPARE(w->progressBar->value(), 0);
        QVERIFY(w->imageFolder.isEmpty() && w->depthFolder.isEmpty());
        // Positions are mapped to the central widget, so they hold whatever group box a control
        // sits in.
        QCOMPARE(w->originalNameButton->mapTo(w->centralWidget(), QPoint()), QPoint(425, 134));
        QCOMPARE(w->depthSlider->mapTo(w->centralWidget(), QPoint()), QPoint(27, 324));
        QCOMPARE(w->resultCanvas->mapTo(w->centralWidget(), QPoint()), QPoint(633, 83));
        // The menu speaks of left and right source folders where the buttons say image and
        // depthmap; the right one fills depthFolder. "-" stands for a separator.
        QCOMPARE(MenuTexts(w, "FileMenu"), (QStringList{"Locate Left Source Folder", "Locate Right Source Folder",
                                                        "Locate Destination Folder", "-", "Close"}));
        // The item is looked up by its exact name, spelt "mnuClosw" in this window.
        QCOMPARE(Item(w, "mnuClosw")->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
    }

    void theDepthLabelFollowsTheSlider()
    {
        Window *w = frmSequentialDepthmaps();
        // Both ends of the range and one value between. None repeats the value before it, starting
        // from 7, because a slider sends no change signal when its value stays the same.
        for (int value : {1, 10, 4}) {
            w->depthSlider->setValue(value);
            QCOMPARE(w->depthValueLabel->text(), QString::number(value));
        }
    }

    void thePickersPreviewTheFirstVisibleItemAndRefuseAFolderWithoutOne()
    {
        Window *w = frmSequentialDepthmaps();
        // The hidden file must be passed over: the preview has to show the colour of the picture.
        const QString maps = PictureFolder(QStringLiteral("maps"), 1, qRgb(1, 2, 3), {".hidden"}, QSize(24, 8));
        ui->expectChooseFolder(maps);
        // A click on the preview opens the same picker as the folder button.
        QTest::mouseClick(w->firstSourceCanvas, Qt::LeftButton);
        QCOMPARE(w->imageFolder, maps);
        QCOMPARE(PixelAt(w->pSource, 0, 0), qRgb(1, 2, 3));
        ui->expectChooseFolder(maps);
        Item(w, "mnuLocateRightSource")->trigger();
        QVERIFY2(ui->log.last().contains(QStringLiteral("Locate the Right Images Source Folder.")),
                 qPrintable(ui->log.last()));
        QCOMPARE(w->depthFolder, maps);
        QCOMPARE(PixelAt(w->pDepth, 0, 0), qRgb(1, 2, 3));

        // The image folder's refusals leave the depth maps as they were.
        CheckThePickerRefusesAFolderWithoutAPicture(w, &Window::imageFolder, &Window::pSource);
        QCOMPARE(w->depthFolder, maps);
        QVERIFY(!w->pDepth.isNull());
    }

    void theDestinationTurnsTheResultMarkGreen()
    {
        CheckTheDestinationTurnsTheResultMarkGreen(frmSequentialDepthmaps(), &Window::GotDestFolder, "mnuLocateDest");
    }

    void aRunConvertsEveryPairAndReturnsToIdle()
    {
        // The counts differ on purpose: with three pictures and two maps, the third picture is
        // still converted.
        Window *w = ReadyWindow(3, 2);
        w->originalNameButton->setChecked(true);
        // click() returns when the run is over, so the outputs can be compared at once without
        // waiting.
        w->startButton->click();
        // With original names chosen, p1.png becomes p1Converted.png instead of a numbered file.
        QCOMPARE(Outputs(), (QStringList{"p1Converted.png", "p2Converted.png", "p3Converted.png"}));
        CheckTheIdleLookAfterARun(w, RunLocked(w), 2, false, w->depthFolderButton, myDir.filePath("maps"));
    }

    void aStartCheckRefusesWithItsNote()
    {
        // The depthmap and destination folders are both unset, and the note is about the depthmap,
        // so that check comes before the destination's.
        Window *w = frmSequentialDepthmaps();
        ui->expectChooseFolder(PictureFolder(QStringLiteral("pictures"), 1, qRgb(1, 2, 3)));
        w->sourceFolderButton->click();
        CheckStartRefused(w, QStringLiteral("0|Please select a depthmap folder."));
    }

    void duringARunCancelDoesNotCloseAndTheFolderCommandsDoNothing()
    {
        Window *w = ReadyWindow(2, 2);
        // The menu commands named here are the ones that must do nothing while the run is on.
        CheckCancelBeforeThePassesIsLost(w, {"mnuOpenLeftSource", "mnuLocateRightSource", "mnuLocateDest"},
                                         RunLocked(w), 2);
    }

    void aWriteTheSystemRefusesStopsTheRunWithItsReason()
    {
        CheckAWriteTheSystemRefusesStopsTheRunWithItsReason(ReadyWindow(2, 2));
    }

    void aRunThatThrowsIsReportedAndTheWindowGoesOn()
    {
        CheckARunThatThrowsIsReportedAndTheWindowGoesOn(ReadyWindow(2, 2));
    }

    void closingDuringARunStopsItAndTheWindowGoesOnlyAfterwards()
    {
        CheckClosingDuringARun(ReadyWindow(3, 3), "mnuClosw");
        // A window opened after the close starts afresh: no folder, no picture, and the depth back
        // at 7.
        Window *again = frmSequentialDepthmaps();
        QVERIFY(again->imageFolder.isEmpty() && again->pSource.isNull());
        QCOMPARE(again->depthSlider->value(), 7);
    }

    void returnPressesStartAndEscapePressesClose()
    {
        // Nothing is chosen in this window, so pressing Return ends in the first start check, the
        // one for the image folder.
        CheckReturnStartsAndEscapeCloses(frmSequentialDepthmaps(), QStringLiteral("0|Please select an image folder."));
    }

    void closeAndHelpFromTheMenu() { CheckHelpAndCloseButton(frmSequentialDepthmaps()); }
};

// The moc file is included below because the Q_OBJECT class is defined in this .cpp; without it
// the class's meta-object code would be missing at link time.
QUENDREL_TEST_MAIN(SequentialDepthmapsWindowTest)
#include "sequential_depthmaps_window_qtest.moc"
