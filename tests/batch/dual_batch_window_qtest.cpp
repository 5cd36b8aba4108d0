// The "Batch - Dual Images" window driven as a user would: its starting look, the mode switch, the
// pickers and previews, the menu bar, a run with its Close/Cancel button, and closing during a run.

#include "support/PixelFixtures.h"
#include "support/ScriptedUiServices.h"
#include "support/TestEnvironment.h"

#include "BatchWindowTest.h"

#include "app/Module1.h"
#include "app_ui/SingleWindow.h"
#include "batch/BatchFolder.h"
#include "batch/BatchPreviewCanvas.h"
#include "batch/DualBatchRun.h"
#include "batch/frmDualFrameSequentialImages.h"
#include "picture/PictureFileIO.h"
#include "picture/ShippedPictures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using Window = class frmDualFrameSequentialImages;

class DualBatchWindowTest : public BatchWindowTest<Window>
{
    Q_OBJECT

private:
    /// A folder holding `count` small PNG pictures (and whatever `extra` names as text files).
    QString PictureFolder(const QString &name, int count, QRgb colour, const QStringList &extra = {})
    {
        const QString folder = Folder(name);
        for (int n = 1; n <= count; ++n)
            WritePictureFile(SolidPicture(12, 8, colour), folder + QStringLiteral("/p%1.png").arg(n), "PNG");
        WriteTextFiles(folder, extra);
        return folder;
    }

    /// A window with both source folders and a destination chosen.
    class frmDualFrameSequentialImages *ReadyWindow(int pairs)
    {
        class frmDualFrameSequentialImages *w = frmDualFrameSequentialImages();
        ui->expectChooseFolder(PictureFolder(QStringLiteral("left"), pairs, qRgb(220, 10, 10)));
        w->PushButton1->click();
        ui->expectChooseFolder(PictureFolder(QStringLiteral("right"), pairs, qRgb(10, 10, 220)));
        w->PushButton5->click();
        ui->expectChooseFolder(Folder(QStringLiteral("dest")));
        w->PushButton2->click();
        return w;
    }

private slots:
    void init() { BatchWindowTest::init(); }
    void cleanup() { BatchWindowTest::cleanup(); }

    void aNewWindowStartsWithNoFoldersInDualFoldersMode()
    {
        class frmDualFrameSequentialImages *w = frmDualFrameSequentialImages();
        QCOMPARE(w->windowTitle(), QStringLiteral("Batch - Dual Images"));
        QCOMPARE(w->centralWidget()->size(), QSize(808, 420));
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QVERIFY(!(w->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(w->PopupMenu2->count(), 3);
        QCOMPARE(w->PopupMenu2->currentText(), QStringLiteral("Dual Folders"));
        QCOMPARE(w->PopupMenu3->count(), 9);
        QCOMPARE(w->PopupMenu3->itemText(1), QStringLiteral("Yellow / Blue  (Left Eye Yellow)"));
        QCOMPARE(w->PopupMenu3->itemText(8), QStringLiteral("Side-By-Side Cross - Half Width"));
        QCOMPARE(w->PushButton1->text(), QStringLiteral("Left Image Folder"));
        QCOMPARE(w->PushButton5->text(), QStringLiteral("Right Image Folder"));
        QVERIFY(w->PushButton5->isEnabled());
        QVERIFY(w->RadioButton3->isChecked());
        QVERIFY(!w->RadioButton4->isChecked());
        QVERIFY(!w->CheckBox1->isChecked() && !w->CheckBox2->isChecked() && !w->CheckBox3->isChecked());
        QVERIFY(w->ProgressBar1->isHidden());
        QCOMPARE(w->PushButton4->text(), QStringLiteral("Close"));
        QVERIFY(w->lsf.isEmpty() && w->rsf.isEmpty() && w->df.isEmpty());
        // Controls keep their window places inside their groups.
        QCOMPARE(w->RadioButton4->mapTo(w->centralWidget(), QPoint()), QPoint(424, 155));
        QCOMPARE(w->Canvas3->mapTo(w->centralWidget(), QPoint()), QPoint(633, 104));
        QCOMPARE(w->Canvas1->size(), QSize(140, 140));
        QCOMPARE(MenuTexts(w, "FileMenu"), (QStringList{"Locate Left Source Folder", "Locate Right Source Folder",
                                                        "Locate Destination Folder", "-", "Close"}));
        QCOMPARE(MenuTexts(w, "HelpMenu"), QStringList{"Open Help"});
        QCOMPARE(Item(w, "mnuClosw")->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
    }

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
        class frmDualFrameSequentialImages *w = frmDualFrameSequentialImages();
        w->rsf = QStringLiteral("/kept");
        w->PopupMenu2->setCurrentIndex(2 - mode);
        w->PopupMenu2->setCurrentIndex(mode);
        QCOMPARE(w->PushButton1->text(), caption);
        QCOMPARE(w->PushButton5->text(), QStringLiteral("Right Image Folder"));
        QCOMPARE(w->PushButton5->isEnabled(), rightEnabled);
        QCOMPARE(w->rsf, QStringLiteral("/kept"));
        // A click on the right preview pushes its button, which a mode without a right folder ignores.
        if (rightEnabled)
            ui->expectChooseFolder(QString());
        QTest::mouseClick(w->Canvas2, Qt::LeftButton);
        const QString prompts[] = {"Locate the Left Images Source Folder.", "Locate the .MPO Source Folder.",
                                   "Locate the Side-By-Side Images Source Folder."};
        ui->expectChooseFolder(QString());
        QTest::mouseClick(w->Canvas1, Qt::LeftButton);
        QVERIFY2(ui->log.last().contains(prompts[mode]), qPrintable(ui->log.last()));
        // The folder dialogs open in the user's Pictures folder.
        QVERIFY2(ui->log.last().endsWith(QStringLiteral(" in ") + BatchFolderStart()), qPrintable(ui->log.last()));
    }

    void thePickersPreviewTheFirstVisibleItemAndRefuseAFolderWithoutOne()
    {
        class frmDualFrameSequentialImages *w = frmDualFrameSequentialImages();
        const QString good = PictureFolder(QStringLiteral("good"), 2, qRgb(1, 2, 3), {".hidden"});
        ui->expectChooseFolder(good);
        w->PushButton1->click();
        QCOMPARE(w->lsf, good);
        QCOMPARE(PixelAt(w->pLeft, 0, 0), qRgb(1, 2, 3));

        // A cancelled dialog leaves no folder but keeps the preview.
        ui->expectChooseFolder(QString());
        w->PushButton1->click();
        QVERIFY(w->lsf.isEmpty());
        QVERIFY(!w->pLeft.isNull());

        // An empty folder, a folder whose first visible item is text, or a subfolder, is refused.
        for (const QString &bad :
             {Folder(QStringLiteral("empty")), PictureFolder(QStringLiteral("text"), 1, qRgb(1, 2, 3), {"a.txt"}),
              PictureFolder(QStringLiteral("sub"), 0, 0, {})}) {
            if (bad.endsWith(QStringLiteral("sub")))
                QDir(bad).mkdir(QStringLiteral("a_folder"));
            ui->expectChooseFolder(good);
            w->PushButton1->click();
            ui->expectChooseFolder(bad);
            ui->expectMessage();
            w->PushButton1->click();
            QCOMPARE(ui->messages.last(), QStringLiteral("2|Invalid picture files."));
            QVERIFY(w->lsf.isEmpty());
            QVERIFY(w->pLeft.isNull());
        }
    }

    void theDestinationTurnsTheResultMarkGreenAndKeepsTheResult()
    {
        class frmDualFrameSequentialImages *w = frmDualFrameSequentialImages();
        w->show();
        const QImage before = w->Canvas3->grab().toImage();
        QCOMPARE(before, w->Canvas1->grab().toImage());
        ui->expectChooseFolder(Folder(QStringLiteral("dest")));
        QTest::mouseClick(w->Canvas3, Qt::LeftButton);
        QVERIFY(w->GotDestFolder);
        QVERIFY(w->Canvas3->grab().toImage() != before);
        // Cancelled: no destination, the mark stays green.
        ui->expectChooseFolder(QString());
        Item(w, "mnuLocateDest")->trigger();
        QVERIFY(w->df.isEmpty());
        QVERIFY(w->GotDestFolder);
    }

    void aRunConvertsEveryPairAndReturnsToIdle()
    {
        class frmDualFrameSequentialImages *w = ReadyWindow(3);
        w->CheckBox1->setChecked(true);
        w->PushButton3->click();
        QCOMPARE(Outputs(), (QStringList{"New Image 00001.jpg", "New Image 00002.jpg", "New Image 00003.jpg"}));
        QCOMPARE(w->PushButton4->text(), QStringLiteral("Close"));
        QVERIFY(w->GroupBox1->isEnabled() && w->GroupBox2->isEnabled() && w->GroupBox5->isEnabled());
        QVERIFY(w->PushButton3->isEnabled());
        QVERIFY(w->ProgressBar1->isHidden());
        QVERIFY(!w->HitCancel);
        QVERIFY(!w->pImage.isNull());
        QCOMPARE(w->ProgressBar1->maximum(), 2);
        // A source picker empties the result; the destination picker does not.
        ui->expectChooseFolder(myDir.filePath(QStringLiteral("dest")));
        w->PushButton2->click();
        QVERIFY(!w->pImage.isNull());
        ui->expectChooseFolder(myDir.filePath(QStringLiteral("right")));
        w->PushButton5->click();
        QVERIFY(w->pImage.isNull());
    }

    void aStartCheckRefusesWithItsNote()
    {
        class frmDualFrameSequentialImages *w = frmDualFrameSequentialImages();
        w->PopupMenu2->setCurrentIndex(2);
        ui->expectMessage();
        w->PushButton3->click();
        QCOMPARE(ui->messages, QStringList{QStringLiteral("0|Please select a side-by-side source folder.")});
        QCOMPARE(w->PushButton4->text(), QStringLiteral("Close"));
    }

    void duringARunCancelDoesNotCloseAndTheFolderCommandsDoNothing()
    {
        class frmDualFrameSequentialImages *w = ReadyWindow(2);
        bool sawRun = false;
        QTimer::singleShot(0, w, [&] {
            sawRun = w->IsRunning() && w->PushButton4->text() == QLatin1String("Cancel") &&
                     !w->GroupBox1->isEnabled() && w->ProgressBar1->isVisible();
            // Any dialog these asked for would be reported by the scripted user.
            Item(w, "mnuOpenLeftSource")->trigger();
            Item(w, "mnuLocateRightSource")->trigger();
            Item(w, "mnuLocateDest")->trigger();
            QTest::mouseClick(w->Canvas1, Qt::LeftButton);
            // Pressed during the start pause, the cancel is lost when the passes begin.
            w->PushButton4->click();
        });
        w->PushButton3->click();
        QVERIFY(sawRun);
        QVERIFY(w->isVisible());
        QCOMPARE(Outputs().size(), 2);
    }

    void aCancelPressedWhileAFileIsWrittenEndsTheRunWithThatFileWhole()
    {
        // Pictures large enough that writing the first output takes a while.
        const QString left = Folder(QStringLiteral("left"));
        const QString right = Folder(QStringLiteral("right"));
        for (int n = 1; n <= 3; ++n) {
            WritePictureFile(NoisePicture(1600, 1200, n), left + QStringLiteral("/p%1.jpg").arg(n), "JPEG", 90);
            WritePictureFile(NoisePicture(1600, 1200, 10 + n), right + QStringLiteral("/p%1.jpg").arg(n), "JPEG", 90);
        }
        class frmDualFrameSequentialImages *w = frmDualFrameSequentialImages();
        w->lsf = left;
        w->rsf = right;
        w->df = Folder(QStringLiteral("dest"));
        const QString first = w->df + QStringLiteral("/New Image 00001.png");
        // The first pass's progress is shown just before its file is written.
        bool pressed = false;
        bool firstFileThere = true;
        QTimer poll;
        poll.setInterval(1);
        connect(&poll, &QTimer::timeout, w, [&] {
            if (!pressed && w->ProgressBar1->value() == 1) {
                pressed = true;
                firstFileThere = QFile::exists(first);
                w->PushButton4->click();
            }
        });
        poll.start();
        w->PushButton3->click();
        QVERIFY(pressed);
        QVERIFY2(!firstFileThere, "the press came after the write");
        QCOMPARE(Outputs(), QStringList{"New Image 00001.png"});
        const Picture expected = ConvertDualPair(LoadPicture(left + QStringLiteral("/p1.jpg")),
                                                 LoadPicture(right + QStringLiteral("/p1.jpg")), DualBatchSettings());
        QVERIFY(SamePixels(Picture(QImage(first).convertToFormat(QImage::Format_RGB32)), expected));
        QVERIFY(!w->HitCancel);
        QCOMPARE(w->PushButton4->text(), QStringLiteral("Close"));
        QVERIFY(w->isVisible());
    }

    void closingDuringARunStopsItAndTheWindowGoesOnlyAfterwards()
    {
        CheckClosingDuringARun(ReadyWindow(3), "mnuClosw");
        // The next window starts afresh.
        class frmDualFrameSequentialImages *again = frmDualFrameSequentialImages();
        QVERIFY(again->lsf.isEmpty());
    }

    void returnPressesStartAndEscapePressesClose()
    {
        CheckReturnStartsAndEscapeCloses(frmDualFrameSequentialImages(),
                                         QStringLiteral("0|Please select a left source folder."));
    }

    void closeAndHelpFromTheMenu()
    {
        class frmDualFrameSequentialImages *w = frmDualFrameSequentialImages();
        ui->expectOpenUrl();
        Item(w, "mnuOpenHelp")->trigger();
        QCOMPARE(ui->urls.size(), 1);
        QPointer<class frmDualFrameSequentialImages> watched(w);
        w->PushButton4->click();
        Settle();
        QVERIFY(!watched);
        QCOMPARE(launcherShown, 1);
    }
};

QUENDREL_TEST_MAIN(DualBatchWindowTest)
#include "dual_batch_window_qtest.moc"
