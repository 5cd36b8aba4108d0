// The "Sequential Images" window driven as a user would: its starting look and menu bar, the source
// picker's search, the previews, a run with its Close/Cancel button, and closing during a run.

#include "support/PixelFixtures.h"
#include "support/ScriptedUiServices.h"
#include "support/TestEnvironment.h"

#include "BatchWindowTest.h"

#include "batch/BatchPreviewCanvas.h"
#include "batch/frmSequentialImages.h"
#include "picture_files/PictureFileIO.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using Window = class frmSequentialImages;

// Each slot works on a window opened by frmSequentialImages(), with folder dialogs and messages
// answered by the scripted ui. Frames are plain greys that differ by number, so one pixel of a
// preview or an output tells which frame it came from.
class SequentialImagesWindowTest : public BatchWindowTest<Window>
{
    Q_OBJECT

private:
    /// A folder of `count` frames f1.png ... (frame n is grey 20 n), after whatever `first` names as text files.
    QString FrameFolder(const QString &name, int count, const QStringList &first = {})
    {
        const QString folder = Folder(name);
        WriteTextFiles(folder, first);
        // Keep count below 10: by name, f10 would come before f2 and the frames would no longer
        // follow their numbers.
        for (int n = 1; n <= count; ++n)
            WritePictureFile(SolidPicture(12, 8, qRgb(20 * n, 20 * n, 20 * n)),
                             folder + QStringLiteral("/f%1.png").arg(n), "PNG");
        return folder;
    }

    Window *ReadyWindow(int frames)
    {
        Window *w = frmSequentialImages();
        // The answer is queued before the click, since the dialog opens and closes inside click().
        ui->expectChooseFolder(FrameFolder(QStringLiteral("frames"), frames));
        w->sourceFolderButton->click();
        ui->expectChooseFolder(Folder(QStringLiteral("dest")));
        w->destinationFolderButton->click();
        return w;
    }

    /// What a run locks.
    static QList<QWidget *> RunLocked(Window *w)
    {
        // Passed to the shared checks, which need to know the controls a run locks.
        return {w->sourceBox, w->destinationBox, w->optionsBox, w->startButton};
    }

private slots:
    // Forwarded because Qt Test looks for init and cleanup among this class's own slots, and the
    // template base cannot declare any.
    void init() { BatchWindowTest::init(); }
    void cleanup() { BatchWindowTest::cleanup(); }

    void aNewWindowStartsEmptyWithItsOwnMenuBar()
    {
        Window *w = frmSequentialImages();
        CheckANewWindow(w, QStringLiteral("Sequential Images"), QSize(788, 344));
        QCOMPARE(w->glassesMenu->count(), 9);
        QCOMPARE(w->glassesMenu->currentIndex(), 0);
        QCOMPARE(w->glassesMenu->itemText(0), QStringLiteral("Red / Blue (Left Eye Red)"));
        QCOMPARE(w->glassesMenu->itemText(8), QStringLiteral("Side-By-Side Cross - Half Width"));
        // isHidden reports whether the bar itself was hidden, whatever the state of the window
        // around it.
        QVERIFY(!w->progressBar->isHidden());
        QCOMPARE(w->progressBar->value(), 0);
        QCOMPARE(w->progressBar->maximum(), 100);
        QCOMPARE(w->convertedCaption->text(), QStringLiteral("Converted"));
        // A start index of 0 means that no pair has been picked; positions count from 1.
        QVERIFY(w->sourceFolder.isEmpty() && w->PictStartIndex == 0);
        QCOMPARE(w->secondSourceCanvas->mapTo(w->centralWidget(), QPoint()), QPoint(191, 70));
        QCOMPARE(w->jpegCompressionBox->mapTo(w->centralWidget(), QPoint()), QPoint(378, 127));
        QCOMPARE(w->resultCanvas->size(), QSize(128, 128));
        QCOMPARE(MenuTexts(w, "FileMenu"),
                 (QStringList{"Locate Source Folder", "Locate Destination Folder", "-", "Close"}));
        QCOMPARE(Item(w, "mnuClose")->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
    }

    void theSourcePickerShowsTheFirstPairOrRefusesTheFolder()
    {
        Window *w = frmSequentialImages();
        const QString good = FrameFolder(QStringLiteral("good"), 2, {".hidden"});
        ui->expectChooseFolder(good);
        QTest::mouseClick(w->secondSourceCanvas, Qt::LeftButton);
        QCOMPARE(w->sourceFolder, good);
        // The hidden file takes position 1, so the first pair starts at 2, with frames f1 and f2
        // at grey 20 and 40.
        QCOMPARE(w->PictStartIndex, 2);
        QCOMPARE(PixelAt(w->pLeft, 0, 0), qRgb(20, 20, 20));
        QCOMPARE(PixelAt(w->pRight, 0, 0), qRgb(40, 40, 40));

        struct Refusal
        {
            QString folder;
            QString message;
        };
        // "one" has a single item. "hidden" has two items but no two pictures side by side. "text"
        // has a good pair, but it starts at position 4, after three text files, and is refused as
        // well.
        const Refusal refusals[] = {
            {FrameFolder(QStringLiteral("one"), 1),
             QStringLiteral("0|The source folder must contain at least 2 pictures.")},
            {FrameFolder(QStringLiteral("hidden"), 1, {".hidden"}), QStringLiteral("2|Invalid pictures files.")},
            {FrameFolder(QStringLiteral("text"), 2, {"a.txt", "b.txt", "c.txt"}),
             QStringLiteral("2|Invalid pictures files.")},
        };
        for (const Refusal &refusal : refusals) {
            // A good folder is loaded before each refusal, so there is a folder and a pair for the
            // refusal to clear.
            ui->expectChooseFolder(good);
            w->sourceFolderButton->click();
            ui->expectChooseFolder(refusal.folder);
            // The message has to be announced before the click too, because it appears while
            // click() is still running.
            ui->expectMessage();
            w->sourceFolderButton->click();
            // The number before the bar goes with the kind of message: 0 for too few pictures, 2
            // for files that are not valid.
            QCOMPARE(ui->messages.last(), refusal.message);
            QVERIFY(w->sourceFolder.isEmpty());
            QVERIFY(w->pLeft.isNull() && w->pRight.isNull() && w->pImage.isNull());
        }
        // A cancelled dialog leaves no folder but keeps the pair.
        ui->expectChooseFolder(good);
        w->sourceFolderButton->click();
        // An empty path stands for a dialog that was cancelled.
        ui->expectChooseFolder(QString());
        Item(w, "mnuLocateSource")->trigger();
        QVERIFY(w->sourceFolder.isEmpty());
        QVERIFY(!w->pLeft.isNull());
        // With the destination set, the missing source is the one reason left for the start to be
        // refused.
        ui->expectChooseFolder(Folder(QStringLiteral("dest")));
        w->destinationFolderButton->click();
        CheckStartRefused(w, QStringLiteral("0|Please select a source folder."));
    }

    void theDestinationTurnsTheResultMarkGreen()
    {
        CheckTheDestinationTurnsTheResultMarkGreen(frmSequentialImages(), &Window::didDestOpen, "mnuLocateDestFolder");
    }

    void aRunConvertsEveryPairAndASecondRunMakesTheSameFiles()
    {
        // Three frames make two sliding pairs, f1 with f2 and f2 with f3, hence two outputs.
        Window *w = ReadyWindow(3);
        w->glassesMenu->setCurrentIndex(5);
        w->startButton->click();
        QCOMPARE(Outputs(), (QStringList{"New Image 00001.png", "New Image 00002.png"}));
        // Loaded into memory now, so it still holds the first run's picture when the second run
        // writes the same name.
        const QImage first(myDir.filePath(QStringLiteral("dest/New Image 00001.png")));
        // Side by side, full: the left frame on the left half.
        QCOMPARE(first.size(), QSize(24, 8));
        QCOMPARE(first.pixel(0, 0) | 0xFF000000u, qRgb(20, 20, 20));
        // Each frame is 12 wide, so column 12 is the first of the right half and shows f2 at grey
        // 40.
        QCOMPARE(first.pixel(12, 0) | 0xFF000000u, qRgb(40, 40, 40));
        // The picker finds the same first pair again.
        CheckTheIdleLookAfterARun(w, RunLocked(w), 2, false, w->sourceFolderButton, myDir.filePath("frames"));
        w->startButton->click();
        // Compares size and pixels with the first run's picture, not just the file name.
        QCOMPARE(QImage(myDir.filePath(QStringLiteral("dest/New Image 00001.png"))), first);
    }

    void duringARunCancelDoesNotCloseAndTheFolderCommandsDoNothing()
    {
        Window *w = ReadyWindow(4);
        CheckCancelBeforeThePassesIsLost(w, {"mnuLocateSource", "mnuLocateDestFolder"}, RunLocked(w), 3);
    }

    void cancelDuringTheItemsStopsAfterTheItemUnderWay()
    {
        // Five frames would give four outputs, which leaves items to stop after the first result.
        Window *w = ReadyWindow(5);
        // The press has to come from a timer: click() on the start button does not return until
        // the run is over, and the timer fires from the events handled during it.
        QTimer *presser = new QTimer(w);
        connect(presser, &QTimer::timeout, w, [w, presser] {
            // No result picture yet means that the items have not given anything, and a press now
            // would come too early for this test. The next tick looks again.
            if (w->pImage.isNull())
                return;
            w->closeButton->click();
            // One press is enough. Once the run is over the same button reads Close, and another
            // press would close the window.
            presser->stop();
        });
        // Started before the run, since the next line does not return until the run has ended.
        presser->start(5);
        w->startButton->click();
        // A range and not an exact count, because how many items finish before the press depends
        // on timing.
        QVERIFY(Outputs().size() < 4);
        QVERIFY(!Outputs().isEmpty());
        QCOMPARE(w->closeButton->text(), QStringLiteral("Close"));
        // The cancel mark must be cleared, or it would still be set when the next run starts.
        QVERIFY(!w->HitCancel);
    }

    void aWriteTheSystemRefusesStopsTheRunWithItsReason()
    {
        CheckAWriteTheSystemRefusesStopsTheRunWithItsReason(ReadyWindow(3));
    }

    void aRunThatThrowsIsReportedAndTheWindowGoesOn()
    {
        CheckARunThatThrowsIsReportedAndTheWindowGoesOn(ReadyWindow(3));
    }

    void closingDuringARunStopsItAndTheWindowGoesOnlyAfterwards()
    {
        CheckClosingDuringARun(ReadyWindow(4), "mnuClose");
        // The next window must carry over neither the folder nor the pair of the one that was
        // closed.
        Window *again = frmSequentialImages();
        QVERIFY(again->sourceFolder.isEmpty() && again->pLeft.isNull());
    }

    void returnPressesStartAndEscapePressesClose()
    {
        // No folder is chosen here, so Return leads to the refusal for the source folder, which
        // shows that Start was pressed.
        CheckReturnStartsAndEscapeCloses(frmSequentialImages(), QStringLiteral("0|Please select a source folder."));
    }

    void closeAndHelpFromTheMenu() { CheckHelpAndCloseButton(frmSequentialImages()); }
};

// The moc include that follows belongs to the Q_OBJECT class defined in this .cpp; the program
// would not link without it.
QUENDREL_TEST_MAIN(SequentialImagesWindowTest)
#include "sequential_images_window_qtest.moc"
