// The "Sequential Images" window driven as a user would: its starting look and menu bar, the source
// picker's search, the previews, a run with its Close/Cancel button, and closing during a run.

#include "support/PixelFixtures.h"
#include "support/ScriptedUiServices.h"
#include "support/TestEnvironment.h"

#include "BatchWindowTest.h"

#include "app_ui/SingleWindow.h"
#include "batch/BatchPreviewCanvas.h"
#include "batch/frmSequentialImages.h"
#include "picture/PictureFileIO.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using Window = class frmSequentialImages;

class SequentialImagesWindowTest : public BatchWindowTest<Window>
{
    Q_OBJECT

private:
    /// A folder of `count` frames f1.png ... (frame n is grey 20 n), after whatever `first` names as text files.
    QString FrameFolder(const QString &name, int count, const QStringList &first = {})
    {
        const QString folder = Folder(name);
        WriteTextFiles(folder, first);
        for (int n = 1; n <= count; ++n)
            WritePictureFile(SolidPicture(12, 8, qRgb(20 * n, 20 * n, 20 * n)),
                             folder + QStringLiteral("/f%1.png").arg(n), "PNG");
        return folder;
    }

    class frmSequentialImages *ReadyWindow(int frames)
    {
        class frmSequentialImages *w = frmSequentialImages();
        ui->expectChooseFolder(FrameFolder(QStringLiteral("frames"), frames));
        w->PushButton1->click();
        ui->expectChooseFolder(Folder(QStringLiteral("dest")));
        w->PushButton2->click();
        return w;
    }

private slots:
    void init() { BatchWindowTest::init(); }
    void cleanup() { BatchWindowTest::cleanup(); }

    void aNewWindowStartsEmptyWithItsOwnMenuBar()
    {
        class frmSequentialImages *w = frmSequentialImages();
        QCOMPARE(w->windowTitle(), QStringLiteral("Sequential Images"));
        QCOMPARE(w->centralWidget()->size(), QSize(788, 344));
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QVERIFY(!(w->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(w->PopupMenu2->count(), 9);
        QCOMPARE(w->PopupMenu2->currentIndex(), 0);
        QCOMPARE(w->PopupMenu2->itemText(0), QStringLiteral("Red / Blue (Left Eye Red)"));
        QCOMPARE(w->PopupMenu2->itemText(8), QStringLiteral("Side-By-Side Cross - Half Width"));
        QVERIFY(!w->CheckBox1->isChecked());
        QVERIFY(!w->ProgressBar1->isHidden());
        QCOMPARE(w->ProgressBar1->value(), 0);
        QCOMPARE(w->ProgressBar1->maximum(), 100);
        QCOMPARE(w->PushButton4->text(), QStringLiteral("Close"));
        QCOMPARE(w->StaticText5->text(), QStringLiteral("Converted"));
        QVERIFY(w->sf.isEmpty() && w->df.isEmpty() && w->PictStartIndex == 0);
        QCOMPARE(w->Canvas2->mapTo(w->centralWidget(), QPoint()), QPoint(191, 70));
        QCOMPARE(w->CheckBox1->mapTo(w->centralWidget(), QPoint()), QPoint(378, 127));
        QCOMPARE(w->Canvas3->size(), QSize(128, 128));
        QCOMPARE(MenuTexts(w, "FileMenu"),
                 (QStringList{"Locate Source Folder", "Locate Destination Folder", "-", "Close"}));
        QCOMPARE(MenuTexts(w, "HelpMenu"), QStringList{"Open Help"});
        QCOMPARE(Item(w, "mnuClose")->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
    }

    void theSourcePickerShowsTheFirstPairOrRefusesTheFolder()
    {
        class frmSequentialImages *w = frmSequentialImages();
        const QString good = FrameFolder(QStringLiteral("good"), 2, {".hidden"});
        ui->expectChooseFolder(good);
        QTest::mouseClick(w->Canvas2, Qt::LeftButton);
        QCOMPARE(w->sf, good);
        QCOMPARE(w->PictStartIndex, 2);
        QCOMPARE(PixelAt(w->pLeft, 0, 0), qRgb(20, 20, 20));
        QCOMPARE(PixelAt(w->pRight, 0, 0), qRgb(40, 40, 40));

        struct Refusal
        {
            QString folder;
            QString message;
        };
        const Refusal refusals[] = {
            {FrameFolder(QStringLiteral("one"), 1),
             QStringLiteral("0|The source folder must contain at least 2 pictures.")},
            {FrameFolder(QStringLiteral("hidden"), 1, {".hidden"}), QStringLiteral("2|Invalid pictures files.")},
            {FrameFolder(QStringLiteral("text"), 2, {"a.txt", "b.txt", "c.txt"}),
             QStringLiteral("2|Invalid pictures files.")},
        };
        for (const Refusal &refusal : refusals) {
            ui->expectChooseFolder(good);
            w->PushButton1->click();
            ui->expectChooseFolder(refusal.folder);
            ui->expectMessage();
            w->PushButton1->click();
            QCOMPARE(ui->messages.last(), refusal.message);
            QVERIFY(w->sf.isEmpty());
            QVERIFY(w->pLeft.isNull() && w->pRight.isNull() && w->pImage.isNull());
        }
        // A cancelled dialog leaves no folder but keeps the pair.
        ui->expectChooseFolder(good);
        w->PushButton1->click();
        ui->expectChooseFolder(QString());
        Item(w, "mnuLocateSource")->trigger();
        QVERIFY(w->sf.isEmpty());
        QVERIFY(!w->pLeft.isNull());
        ui->expectChooseFolder(Folder(QStringLiteral("dest")));
        w->PushButton2->click();
        ui->expectMessage();
        w->PushButton3->click();
        QCOMPARE(ui->messages.last(), QStringLiteral("0|Please select a source folder."));
    }

    void theDestinationTurnsTheResultMarkGreen()
    {
        class frmSequentialImages *w = frmSequentialImages();
        w->show();
        const QImage before = w->Canvas3->grab().toImage();
        ui->expectChooseFolder(Folder(QStringLiteral("dest")));
        QTest::mouseClick(w->Canvas3, Qt::LeftButton);
        QVERIFY(w->didDestOpen);
        QVERIFY(w->Canvas3->grab().toImage() != before);
        ui->expectChooseFolder(QString());
        Item(w, "mnuLocateDestFolder")->trigger();
        QVERIFY(w->df.isEmpty());
        QVERIFY(w->didDestOpen);
    }

    void aRunConvertsEveryPairAndASecondRunMakesTheSameFiles()
    {
        class frmSequentialImages *w = ReadyWindow(3);
        w->PopupMenu2->setCurrentIndex(5);
        w->PushButton3->click();
        QCOMPARE(Outputs(), (QStringList{"New Image 00001.png", "New Image 00002.png"}));
        QCOMPARE(w->PushButton4->text(), QStringLiteral("Close"));
        QVERIFY(w->GroupBox1->isEnabled() && w->GroupBox2->isEnabled() && w->GroupBox4->isEnabled());
        QVERIFY(w->PushButton3->isEnabled());
        QVERIFY(!w->HitCancel);
        QCOMPARE(w->ProgressBar1->value(), 0);
        QCOMPARE(w->ProgressBar1->maximum(), 2);
        QVERIFY(!w->pImage.isNull());
        const QImage first(myDir.filePath(QStringLiteral("dest/New Image 00001.png")));
        // Side by side, full: the left frame on the left half.
        QCOMPARE(first.size(), QSize(24, 8));
        QCOMPARE(first.pixel(0, 0) | 0xFF000000u, qRgb(20, 20, 20));
        QCOMPARE(first.pixel(12, 0) | 0xFF000000u, qRgb(40, 40, 40));
        w->PushButton3->click();
        QCOMPARE(QImage(myDir.filePath(QStringLiteral("dest/New Image 00001.png"))), first);
    }

    void duringARunCancelDoesNotCloseAndTheFolderCommandsDoNothing()
    {
        class frmSequentialImages *w = ReadyWindow(4);
        bool sawRun = false;
        QTimer::singleShot(0, w, [&] {
            sawRun = w->IsRunning() && w->PushButton4->text() == QLatin1String("Cancel") &&
                     !w->GroupBox1->isEnabled() && !w->GroupBox4->isEnabled() && !w->PushButton3->isEnabled();
            // Any dialog these asked for would be reported by the scripted user.
            Item(w, "mnuLocateSource")->trigger();
            Item(w, "mnuLocateDestFolder")->trigger();
            QTest::mouseClick(w->Canvas1, Qt::LeftButton);
            QTest::mouseClick(w->Canvas3, Qt::LeftButton);
            // Pressed while the display is being disabled, the cancel is lost when the items begin.
            w->PushButton4->click();
        });
        w->PushButton3->click();
        QVERIFY(sawRun);
        QVERIFY(w->isVisible());
        QCOMPARE(Outputs().size(), 3);
    }

    void cancelDuringTheItemsStopsAfterTheItemUnderWay()
    {
        class frmSequentialImages *w = ReadyWindow(5);
        QTimer *presser = new QTimer(w);
        connect(presser, &QTimer::timeout, w, [w, presser] {
            if (w->pImage.isNull())
                return;
            w->PushButton4->click();
            presser->stop();
        });
        presser->start(5);
        w->PushButton3->click();
        QVERIFY(Outputs().size() < 4);
        QVERIFY(!Outputs().isEmpty());
        QCOMPARE(w->PushButton4->text(), QStringLiteral("Close"));
        QVERIFY(!w->HitCancel);
    }

    void closingDuringARunStopsItAndTheWindowGoesOnlyAfterwards()
    {
        CheckClosingDuringARun(ReadyWindow(4), "mnuClose");
        class frmSequentialImages *again = frmSequentialImages();
        QVERIFY(again->sf.isEmpty() && again->pLeft.isNull());
    }

    void returnPressesStartAndEscapePressesClose()
    {
        CheckReturnStartsAndEscapeCloses(frmSequentialImages(), QStringLiteral("0|Please select a source folder."));
    }

    void helpFromTheMenu()
    {
        class frmSequentialImages *w = frmSequentialImages();
        ui->expectOpenUrl();
        Item(w, "mnuOpenHelp")->trigger();
        QCOMPARE(ui->urls.size(), 1);
    }
};

QUENDREL_TEST_MAIN(SequentialImagesWindowTest)
#include "sequential_images_window_qtest.moc"
