// The "Batch - Dual Images" window driven as a user would: its starting look, the mode switch, the
// pickers and previews, the menu bar, a run with its Close/Cancel button, and closing during a run.

#include "support/PixelFixtures.h"
#include "support/ScriptedUiServices.h"
#include "support/TestEnvironment.h"

#include "BatchWindowTest.h"

#include "batch/BatchFolder.h"
#include "batch/BatchPreviewCanvas.h"
#include "batch/DualBatchRun.h"
#include "batch/frmDualFrameSequentialImages.h"
#include "picture_files/PictureFileIO.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using Window = class frmDualFrameSequentialImages;

// Drives a real window through its own buttons, menus and canvases, and reads the outcome from its
// public fields, the log of the scripted services and the files in the destination folder. A
// dialog's answer is queued on `ui` before the click that opens it, because the click runs the
// whole command before it returns. ReadyWindow uses this to bring a window to the point where
// Start can run. Expectations shared with other batch windows come from the base's Check
// functions, which are handed this window's fields, menu names and messages.
class DualBatchWindowTest : public BatchWindowTest<Window>
{
    Q_OBJECT

private:
    /// A window with both source folders, of `pairs` pictures each, and a destination chosen.
    Window *ReadyWindow(int pairs)
    {
        // This name is a function that returns the window; it hides the class of the same name,
        // which is why the tests refer to the class through the alias Window.
        Window *w = frmDualFrameSequentialImages();
        ui->expectChooseFolder(PictureFolder(QStringLiteral("left"), pairs, qRgb(220, 10, 10)));
        w->sourceFolderButton->click();
        ui->expectChooseFolder(PictureFolder(QStringLiteral("right"), pairs, qRgb(10, 10, 220)));
        // The right button can be pressed because a new window is in dual mode; in the other two
        // modes it is disabled and the queued answer would stay unused.
        w->rightFolderButton->click();
        ui->expectChooseFolder(Folder(QStringLiteral("dest")));
        w->destinationFolderButton->click();
        return w;
    }

    /// What a run locks.
    static QList<QWidget *> RunLocked(Window *w)
    {
        // Mostly whole group boxes: Qt disables the controls inside a disabled group with it. The
        // Close button is left out, since it has to stay usable as the run's Cancel.
        return {w->sourceBox, w->destinationBox, w->outputOptionsBox, w->startButton};
    }

private slots:
    // Qt Test calls init and cleanup around each test function, and around each data row, but
    // finds them only as private slots of the test object's class. The base is a template, which
    // cannot have Q_OBJECT, so both are declared here and forwarded.
    void init() { BatchWindowTest::init(); }
    void cleanup() { BatchWindowTest::cleanup(); }

    void aNewWindowStartsWithNoFoldersInDualFoldersMode()
    {
        Window *w = frmDualFrameSequentialImages();
        CheckANewWindow(w, QStringLiteral("Batch - Dual Images"), QSize(808, 420));
        QCOMPARE(w->sourceMenu->count(), 3);
        QCOMPARE(w->sourceMenu->currentText(), QStringLiteral("Dual Folders"));
        QCOMPARE(w->glassesMenu->count(), 9);
        QCOMPARE(w->glassesMenu->itemText(1), QStringLiteral("Yellow / Blue  (Left Eye Yellow)"));
        QCOMPARE(w->glassesMenu->itemText(8), QStringLiteral("Side-By-Side Cross - Half Width"));
        QCOMPARE(w->sourceFolderButton->text(), QStringLiteral("Left Image Folder"));
        QCOMPARE(w->rightFolderButton->text(), QStringLiteral("Right Image Folder"));
        QVERIFY(w->rightFolderButton->isEnabled());
        QVERIFY(w->sequentialNameButton->isChecked());
        QVERIFY(!w->originalNameButton->isChecked());
        QVERIFY(!w->blackWhiteBox->isChecked() && !w->doubleWidthBox->isChecked());
        QVERIFY(w->progressBar->isHidden());
        QVERIFY(w->leftFolder.isEmpty() && w->rightFolder.isEmpty());
        // Controls keep their window places inside their groups.
        QCOMPARE(w->originalNameButton->mapTo(w->centralWidget(), QPoint()), QPoint(424, 155));
        QCOMPARE(w->resultCanvas->mapTo(w->centralWidget(), QPoint()), QPoint(633, 104));
        QCOMPARE(w->firstSourceCanvas->size(), QSize(140, 140));
        QCOMPARE(MenuTexts(w, "FileMenu"), (QStringList{"Locate Left Source Folder", "Locate Right Source Folder",
                                                        "Locate Destination Folder", "-", "Close"}));
        QCOMPARE(Item(w, "mnuClosw")->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
    }

    // Qt Test runs the function of the same name without `_data` once for each of these rows.
    void theSourceModeRenamesAndEnablesTheFolderButtons_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("rightEnabled");
        QTest::newRow("dual") << 0 << "Left Image Folder" << true;
        QTest::newRow("mpo") << 1 << ".MPO Folder" << false;
        QTest::newRow("sbs") << 2 << "SBS Image Folder" << false;
    }

    void theSourceModeRenamesAndEnablesTheFolderButtons()
    {
        QFETCH(int, mode);
        QFETCH(QString, caption);
        QFETCH(bool, rightEnabled);
        Window *w = frmDualFrameSequentialImages();
        // Set directly so that the test can show a mode switch leaves the right folder alone, even
        // where its button is disabled.
        w->rightFolder = QStringLiteral("/kept");
        // A combo box signals only a real change, and the window starts in mode 0. Row 0 therefore
        // goes to 2 and back to 0, and row 2 goes from 0 to 2; for row 1 this first call already
        // makes the change and the second does nothing.
        w->sourceMenu->setCurrentIndex(2 - mode);
        w->sourceMenu->setCurrentIndex(mode);
        QCOMPARE(w->sourceFolderButton->text(), caption);
        QCOMPARE(w->rightFolderButton->text(), QStringLiteral("Right Image Folder"));
        QCOMPARE(w->rightFolderButton->isEnabled(), rightEnabled);
        QCOMPARE(w->rightFolder, QStringLiteral("/kept"));
        // A click on the right preview pushes its button, which a mode without a right folder ignores.
        if (rightEnabled)
            ui->expectChooseFolder(QString());
        QTest::mouseClick(w->secondSourceCanvas, Qt::LeftButton);
        // Indexed by mode, so the order must match the rows above.
        const QString prompts[] = {"Locate the Left Images Source Folder.", "Locate the .MPO Source Folder.",
                                   "Locate the Side-By-Side Images Source Folder."};
        ui->expectChooseFolder(QString());
        // The left preview is clicked last, so that the log's last entry is its dialog and not the
        // right one's.
        QTest::mouseClick(w->firstSourceCanvas, Qt::LeftButton);
        QVERIFY2(ui->log.last().contains(prompts[mode]), qPrintable(ui->log.last()));
        // The folder dialogs open in the user's Pictures folder.
        QVERIFY2(ui->log.last().endsWith(QStringLiteral(" in ") + BatchFolderStart()), qPrintable(ui->log.last()));
    }

    void theLeftPickerPreviewsTheFirstVisibleItemAndRefusesAFolderWithoutOne()
    {
        CheckThePickerRefusesAFolderWithoutAPicture(frmDualFrameSequentialImages(), &Window::leftFolder,
                                                    &Window::pLeft);
    }

    void theDestinationTurnsTheResultMarkGreen()
    {
        CheckTheDestinationTurnsTheResultMarkGreen(frmDualFrameSequentialImages(), &Window::GotDestFolder,
                                                   "mnuLocateDest");
    }

    void aRunConvertsEveryPairAndReturnsToIdle()
    {
        Window *w = ReadyWindow(3);
        // This makes the outputs .jpg files; the cancel test below leaves it unchecked and gets
        // .png.
        w->jpegCompressionBox->setChecked(true);
        w->startButton->click();
        QCOMPARE(Outputs(), (QStringList{"New Image 00001.jpg", "New Image 00002.jpg", "New Image 00003.jpg"}));
        CheckTheIdleLookAfterARun(w, RunLocked(w), 2, true, w->rightFolderButton, myDir.filePath("right"));
    }

    void aStartCheckRefusesWithItsNote()
    {
        Window *w = frmDualFrameSequentialImages();
        w->sourceMenu->setCurrentIndex(2);
        CheckStartRefused(w, QStringLiteral("0|Please select a side-by-side source folder."));
    }

    void duringARunCancelDoesNotCloseAndTheFolderCommandsDoNothing()
    {
        Window *w = ReadyWindow(2);
        CheckCancelBeforeThePassesIsLost(w, {"mnuOpenLeftSource", "mnuLocateRightSource", "mnuLocateDest"},
                                         RunLocked(w), 2);
    }

    void aCancelPressedWhileAFileIsWrittenEndsTheRunWithThatFileWhole()
    {
        // Pictures large enough that writing the first output takes a while.
        const QString left = Folder(QStringLiteral("left"));
        const QString right = Folder(QStringLiteral("right"));
        for (int n = 1; n <= 3; ++n) {
            // Left pictures take the numbers 1 to 3 and right ones 11 to 13, so pair 1 is made
            // from 1 and 11, and a result from another pair would not match. Noise also compresses
            // poorly, which lengthens the write.
            WritePictureFile(NoisePicture(1600, 1200, n), left + QStringLiteral("/p%1.jpg").arg(n), "JPEG", 90);
            WritePictureFile(NoisePicture(1600, 1200, 10 + n), right + QStringLiteral("/p%1.jpg").arg(n), "JPEG", 90);
        }
        Window *w = frmDualFrameSequentialImages();
        // Assigning the folders directly opens no dialogs, so no answers need to be queued.
        w->leftFolder = left;
        w->rightFolder = right;
        w->destinationFolder = Folder(QStringLiteral("dest"));
        const QString first = w->destinationFolder + QStringLiteral("/New Image 00001.png");
        // The first pass's progress is shown just before its file is written.
        bool pressed = false;
        // Starts as true so that only a look at the disk at the moment of the press can clear it.
        bool firstFileThere = true;
        QTimer poll;
        poll.setInterval(1);
        connect(&poll, &QTimer::timeout, w, [&] {
            // The timer can fire again while the bar still shows 1; the flag keeps it to a single
            // press.
            if (!pressed && w->progressBar->value() == 1) {
                pressed = true;
                firstFileThere = QFile::exists(first);
                w->closeButton->click();
            }
        });
        // Must start before the Start click, which returns only when the run is over; the ticks
        // arrive through the events handled during the run.
        poll.start();
        w->startButton->click();
        QVERIFY(pressed);
        QVERIFY2(!firstFileThere, "the press came after the write");
        // Of three pairs only the first is written: the press lets the current file finish and
        // keeps the second from starting.
        QCOMPARE(Outputs(), QStringList{"New Image 00001.png"});
        // The sources are loaded back from disk because JPEG is lossy and the noise in memory
        // would differ. The PNG output is lossless, so it can be compared exactly.
        const Picture expected = ConvertDualPair(LoadPicture(left + QStringLiteral("/p1.jpg")),
                                                 LoadPicture(right + QStringLiteral("/p1.jpg")), DualBatchSettings());
        QVERIFY(SamePixels(Picture(QImage(first).convertToFormat(QImage::Format_RGB32)), expected));
        // The cancel mark is cleared once the run has ended, and the window stays open with its
        // button reading Close again.
        QVERIFY(!w->HitCancel);
        QCOMPARE(w->closeButton->text(), QStringLiteral("Close"));
        QVERIFY(w->isVisible());
    }

    void aWriteTheSystemRefusesStopsTheRunWithItsReason()
    {
        CheckAWriteTheSystemRefusesStopsTheRunWithItsReason(ReadyWindow(2));
    }

    void aRunThatThrowsIsReportedAndTheWindowGoesOn()
    {
        CheckARunThatThrowsIsReportedAndTheWindowGoesOn(ReadyWindow(2));
    }

    void closingDuringARunStopsItAndTheWindowGoesOnlyAfterwards()
    {
        CheckClosingDuringARun(ReadyWindow(3), "mnuClosw");
        // The next window starts afresh.
        Window *again = frmDualFrameSequentialImages();
        // ReadyWindow had chosen a left folder in the closed window, so an empty one here shows
        // that nothing was carried over.
        QVERIFY(again->leftFolder.isEmpty());
    }

    void returnPressesStartAndEscapePressesClose()
    {
        // Return on a new window reaches the start check with no folders chosen, and in dual mode
        // the left folder is the one it asks for.
        CheckReturnStartsAndEscapeCloses(frmDualFrameSequentialImages(),
                                         QStringLiteral("0|Please select a left source folder."));
    }

    void closeAndHelpFromTheMenu() { CheckHelpAndCloseButton(frmDualFrameSequentialImages()); }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in this source file;
// without it the class's meta-object code would be missing at link time.
QUENDREL_TEST_MAIN(DualBatchWindowTest)
#include "dual_batch_window_qtest.moc"
