// The "Batch - Sequential Depthmaps" window driven as a user would: its starting look, the pickers and
// previews, the depth label, a run with its Close/Cancel button, and closing during a run.

#include "support/PixelFixtures.h"
#include "support/ScriptedUiServices.h"
#include "support/TestEnvironment.h"

#include "BatchWindowTest.h"

#include "app_ui/SingleWindow.h"
#include "batch/BatchPreviewCanvas.h"
#include "batch/frmSequentialDepthmaps.h"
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
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using Window = class frmSequentialDepthmaps;

class SequentialDepthmapsWindowTest : public BatchWindowTest<Window>
{
    Q_OBJECT

private:
    /// A folder of `count` small pictures of one colour, after whatever `first` names as text files.
    QString PictureFolder(const QString &name, int count, QRgb colour, const QStringList &first = {})
    {
        const QString folder = Folder(name);
        WriteTextFiles(folder, first);
        for (int n = 1; n <= count; ++n)
            WritePictureFile(SolidPicture(24, 8, colour), folder + QStringLiteral("/p%1.png").arg(n), "PNG");
        return folder;
    }

    class frmSequentialDepthmaps *ReadyWindow(int pictures, int maps)
    {
        class frmSequentialDepthmaps *w = frmSequentialDepthmaps();
        ui->expectChooseFolder(PictureFolder(QStringLiteral("pictures"), pictures, qRgb(200, 100, 50)));
        w->PushButton1->click();
        ui->expectChooseFolder(PictureFolder(QStringLiteral("maps"), maps, qRgb(0, 0, 0)));
        w->PushButton5->click();
        ui->expectChooseFolder(Folder(QStringLiteral("dest")));
        w->PushButton2->click();
        return w;
    }

private slots:
    void init() { BatchWindowTest::init(); }
    void cleanup() { BatchWindowTest::cleanup(); }

    void aNewWindowStartsWithTheDefaults()
    {
        class frmSequentialDepthmaps *w = frmSequentialDepthmaps();
        QCOMPARE(w->windowTitle(), QStringLiteral("Batch - Sequential Depthmaps"));
        QCOMPARE(w->centralWidget()->size(), QSize(808, 438));
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QVERIFY(!(w->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(w->PopupMenu2->count(), 5);
        QCOMPARE(w->PopupMenu2->itemText(4), QStringLiteral("Green / Magenta (Left Eye Green)"));
        QCOMPARE(w->Slider1->value(), 7);
        QCOMPARE(w->Slider1->minimum(), 1);
        QCOMPARE(w->Slider1->maximum(), 10);
        QCOMPARE(w->Slider1->pageStep(), 2);
        QCOMPARE(w->StaticText3->text(), QStringLiteral("7"));
        QVERIFY(w->CheckBox2->isChecked());
        QVERIFY(!w->CheckBox1->isChecked());
        QVERIFY(w->RadioButton3->isChecked() && !w->RadioButton4->isChecked());
        QCOMPARE(w->PushButton1->text(), QStringLiteral("Image Folder"));
        QCOMPARE(w->PushButton5->text(), QStringLiteral("Depthmap Folder"));
        QCOMPARE(w->PushButton4->text(), QStringLiteral("Close"));
        QCOMPARE(w->ProgressBar1->value(), 0);
        QCOMPARE(w->RadioButton4->mapTo(w->centralWidget(), QPoint()), QPoint(425, 134));
        QCOMPARE(w->Slider1->mapTo(w->centralWidget(), QPoint()), QPoint(27, 324));
        QCOMPARE(w->Canvas3->mapTo(w->centralWidget(), QPoint()), QPoint(633, 83));
        QCOMPARE(MenuTexts(w, "FileMenu"), (QStringList{"Locate Left Source Folder", "Locate Right Source Folder",
                                                        "Locate Destination Folder", "-", "Close"}));
        QCOMPARE(Item(w, "mnuClosw")->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
    }

    void theDepthLabelFollowsTheSlider()
    {
        class frmSequentialDepthmaps *w = frmSequentialDepthmaps();
        for (int value : {1, 10, 4}) {
            w->Slider1->setValue(value);
            QCOMPARE(w->StaticText3->text(), QString::number(value));
        }
    }

    void thePickersPreviewTheFirstVisibleItemAndRefuseAFolderWithoutOne()
    {
        class frmSequentialDepthmaps *w = frmSequentialDepthmaps();
        const QString good = PictureFolder(QStringLiteral("good"), 1, qRgb(1, 2, 3), {".hidden"});
        ui->expectChooseFolder(good);
        QTest::mouseClick(w->Canvas1, Qt::LeftButton);
        QCOMPARE(w->lsf, good);
        QCOMPARE(PixelAt(w->pSource, 0, 0), qRgb(1, 2, 3));
        ui->expectChooseFolder(good);
        Item(w, "mnuLocateRightSource")->trigger();
        QVERIFY2(ui->log.last().contains(QStringLiteral("Locate the Right Images Source Folder.")),
                 qPrintable(ui->log.last()));
        QCOMPARE(w->rsf, good);

        // A folder whose first visible item is text, or whose seven first items are hidden, is refused
        // even while the preview holds an earlier picture.
        const QString text = PictureFolder(QStringLiteral("text"), 1, 0, {"a.txt"});
        QStringList hiddenNames;
        for (int n = 1; n <= 7; ++n)
            hiddenNames << QStringLiteral(".h%1").arg(n);
        const QString hidden = PictureFolder(QStringLiteral("hidden"), 1, 0, hiddenNames);
        for (const QString &bad : {text, hidden}) {
            ui->expectChooseFolder(good);
            w->PushButton1->click();
            ui->expectChooseFolder(bad);
            ui->expectMessage();
            w->PushButton1->click();
            QCOMPARE(ui->messages.last(), QStringLiteral("2|Invalid picture files."));
            QVERIFY(w->lsf.isEmpty());
            QVERIFY(w->pSource.isNull());
            QCOMPARE(w->rsf, good);
        }
    }

    void aRunConvertsEveryPairAndReturnsToIdle()
    {
        class frmSequentialDepthmaps *w = ReadyWindow(3, 2);
        w->RadioButton4->setChecked(true);
        w->PushButton3->click();
        QCOMPARE(Outputs(), (QStringList{"p1Converted.png", "p2Converted.png", "p3Converted.png"}));
        QCOMPARE(w->PushButton4->text(), QStringLiteral("Close"));
        QVERIFY(w->GroupBox1->isEnabled() && w->GroupBox2->isEnabled() && w->GroupBox5->isEnabled());
        QVERIFY(w->PushButton3->isEnabled());
        QVERIFY(!w->HitCancel);
        QVERIFY(!w->pImage.isNull());
        QCOMPARE(w->ProgressBar1->value(), 0);
        // A source picker empties the result; the destination picker does not.
        ui->expectChooseFolder(myDir.filePath(QStringLiteral("dest")));
        w->PushButton2->click();
        QVERIFY(!w->pImage.isNull());
        ui->expectChooseFolder(myDir.filePath(QStringLiteral("maps")));
        w->PushButton5->click();
        QVERIFY(w->pImage.isNull());
    }

    void aStartCheckRefusesWithItsNote()
    {
        class frmSequentialDepthmaps *w = frmSequentialDepthmaps();
        ui->expectChooseFolder(PictureFolder(QStringLiteral("pictures"), 1, qRgb(1, 2, 3)));
        w->PushButton1->click();
        ui->expectMessage();
        w->PushButton3->click();
        QCOMPARE(ui->messages.last(), QStringLiteral("0|Please select a depthmap folder."));
        QCOMPARE(w->PushButton4->text(), QStringLiteral("Close"));
    }

    void duringARunCancelDoesNotCloseAndTheFolderCommandsDoNothing()
    {
        class frmSequentialDepthmaps *w = ReadyWindow(2, 2);
        bool sawRun = false;
        QTimer::singleShot(0, w, [&] {
            sawRun = w->IsRunning() && w->PushButton4->text() == QLatin1String("Cancel") &&
                     !w->GroupBox1->isEnabled() && !w->GroupBox5->isEnabled() && !w->PushButton3->isEnabled();
            Item(w, "mnuOpenLeftSource")->trigger();
            Item(w, "mnuLocateRightSource")->trigger();
            Item(w, "mnuLocateDest")->trigger();
            QTest::mouseClick(w->Canvas2, Qt::LeftButton);
            // Pressed during the start pause, the cancel is lost when the passes begin.
            w->PushButton4->click();
        });
        w->PushButton3->click();
        QVERIFY(sawRun);
        QVERIFY(w->isVisible());
        QCOMPARE(Outputs().size(), 2);
    }

    void closingDuringARunStopsItAndTheWindowGoesOnlyAfterwards()
    {
        CheckClosingDuringARun(ReadyWindow(3, 3), "mnuClosw");
        class frmSequentialDepthmaps *again = frmSequentialDepthmaps();
        QVERIFY(again->lsf.isEmpty() && again->pSource.isNull());
        QCOMPARE(again->Slider1->value(), 7);
    }

    void returnPressesStartAndEscapePressesClose()
    {
        CheckReturnStartsAndEscapeCloses(frmSequentialDepthmaps(), QStringLiteral("0|Please select an image folder."));
    }

    void helpFromTheMenu()
    {
        class frmSequentialDepthmaps *w = frmSequentialDepthmaps();
        ui->expectOpenUrl();
        Item(w, "mnuOpenHelp")->trigger();
        QCOMPARE(ui->urls.size(), 1);
    }
};

QUENDREL_TEST_MAIN(SequentialDepthmapsWindowTest)
#include "sequential_depthmaps_window_qtest.moc"
