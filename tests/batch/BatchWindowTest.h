#pragma once

#include "support/FileSizeLimit.h"
#include "support/PixelFixtures.h"
#include "support/ScriptedUiServices.h"
#include "support/ScriptedUiTest.h"

#include "app/Exceptions.h"
#include "app/UiServices.h"
#include "app_ui/MenuBarBuilder.h"
#include "app_ui/SingleWindow.h"
#include "app_ui/WorkWindow.h"
#include "app_ui/frmError.h"
#include "batch/BatchPreviewCanvas.h"
#include "picture_files/PictureFileIO.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QList>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <memory>

/// @brief A scripted user whose one-button messages fail to show (memory runs out), once taken as steps.
class FailingMessages : public ScriptedUiServices
{
public:
    bool failing = true;

    void messageBox(const QString &message, int icon) override
    {
        ScriptedUiServices::messageBox(message, icon);
        if (failing)
            throw OutOfBoundsException(QStringLiteral("no message box"));
    }
};

/// @brief What the tests of the batch window W share: an emptied temporary folder before each test, a
///        count of the launcher's returns, the window's menu items, closing the window after each test,
///        and the checks every batch window passes, each test program running them on its own window.
/// @note QtTest runs only slots, and this template has none: a test class declares init() and cleanup()
///       as private slots that call these, and a slot for each shared check it runs.
template <class W> class BatchWindowTest : public ScriptedUiTest
{
protected:
    QTemporaryDir myDir;
    int launcherShown = 0;

    void init()
    {
        ScriptedUiTest::init();
        launcherShown = 0;
        WorkWindow::SetAfterClose([this] { ++launcherShown; });
        QVERIFY(myDir.isValid());
        QDir(myDir.path()).removeRecursively();
        QDir().mkpath(myDir.path());
    }

    void cleanup()
    {
        ScriptedUiTest::cleanup();
        if (W *w = SingleWindow<W>::current())
            w->close();
        Settle();
    }

    /// The subfolder `name` of the test's folder, made when missing.
    QString Folder(const QString &name)
    {
        QDir(myDir.path()).mkpath(name);
        return myDir.filePath(name);
    }

    /// A file that is no picture under each of `names` in `folder`.
    static void WriteTextFiles(const QString &folder, const QStringList &names)
    {
        for (const QString &name : names) {
            QFile text(folder + u'/' + name);
            text.open(QIODevice::WriteOnly);
            text.write("not a picture\n");
        }
    }

    /// A folder holding `count` pictures p1.png ... of one colour and size, and whatever `textFiles`
    /// names as text files.
    QString PictureFolder(const QString &name, int count, QRgb colour, const QStringList &textFiles = {},
                          QSize size = QSize(12, 8))
    {
        const QString folder = Folder(name);
        WriteTextFiles(folder, textFiles);
        for (int n = 1; n <= count; ++n)
            WritePictureFile(SolidPicture(size.width(), size.height(), colour),
                             folder + QStringLiteral("/p%1.png").arg(n), "PNG");
        return folder;
    }

    static QAction *Item(QMainWindow *w, const char *name)
    {
        return MenuBarBuilder::Item(w->menuBar(), QLatin1String(name));
    }

    /// The texts of a menu's items, "-" for a separator.
    static QStringList MenuTexts(QMainWindow *w, const char *menuName)
    {
        QStringList texts;
        for (QAction *action : Item(w, menuName)->menu()->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    }

    /// The files in the "dest" subfolder, by name.
    QStringList Outputs() { return QDir(myDir.filePath(QStringLiteral("dest"))).entryList(QDir::Files, QDir::Name); }

    /// A new window: its title and content size, fixed, without a close button but with a minimize
    /// button; no destination yet, "Close" on its button, and the Help menu.
    void CheckANewWindow(W *w, const QString &title, QSize contentSize)
    {
        QCOMPARE(w->windowTitle(), title);
        QCOMPARE(w->centralWidget()->size(), contentSize);
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QVERIFY(!(w->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(w->destinationFolder.isEmpty());
        QVERIFY(!w->jpegCompressionBox->isChecked());
        QCOMPARE(w->closeButton->text(), QStringLiteral("Close"));
        QCOMPARE(MenuTexts(w, "HelpMenu"), QStringList{"Open Help"});
    }

    /// Start refused by the start check with `note`; the window stays idle.
    void CheckStartRefused(W *w, const QString &note)
    {
        ui->expectMessage();
        w->startButton->click();
        QCOMPARE(ui->messages.last(), note);
        QCOMPARE(w->closeButton->text(), QStringLiteral("Close"));
        QVERIFY(!w->IsRunning());
    }

    /// A source picker of the window that shows a picture of the first visible item of a folder (the
    /// folder in `folder`, the preview in `preview`) refuses a folder without one: empty, its first
    /// visible item text or a subfolder, or its first seven items hidden. Each refusal forgets the
    /// folder and the preview chosen before.
    void CheckThePickerRefusesAFolderWithoutAPicture(W *w, QString W::*folder, Picture W::*preview)
    {
        const QString good = PictureFolder(QStringLiteral("good"), 2, qRgb(1, 2, 3), {".hidden"});
        const QString subfolder = PictureFolder(QStringLiteral("sub"), 1, 0);
        QDir(subfolder).mkdir(QStringLiteral("a_folder"));
        QStringList hiddenNames;
        for (int n = 1; n <= 7; ++n)
            hiddenNames << QStringLiteral(".h%1").arg(n);
        const QString refused[] = {Folder(QStringLiteral("empty")),
                                   PictureFolder(QStringLiteral("text"), 1, 0, {"a.txt"}), subfolder,
                                   PictureFolder(QStringLiteral("hidden"), 1, 0, hiddenNames)};
        ui->expectChooseFolder(good);
        w->sourceFolderButton->click();
        // A cancelled dialog leaves no folder but keeps the preview.
        ui->expectChooseFolder(QString());
        w->sourceFolderButton->click();
        QVERIFY((w->*folder).isEmpty());
        QCOMPARE(PixelAt(w->*preview, 0, 0), qRgb(1, 2, 3));
        for (const QString &bad : refused) {
            ui->expectChooseFolder(good);
            w->sourceFolderButton->click();
            QCOMPARE(w->*folder, good);
            QCOMPARE(PixelAt(w->*preview, 0, 0), qRgb(1, 2, 3));
            ui->expectChooseFolder(bad);
            ui->expectMessage();
            w->sourceFolderButton->click();
            QCOMPARE(ui->messages.last(), QStringLiteral("2|Invalid picture files."));
            QVERIFY((w->*folder).isEmpty());
            QVERIFY((w->*preview).isNull());
        }
    }

    /// The result preview's mark turns green when a destination is chosen (the flag in `chosen`), and
    /// stays green when the destination dialog is then cancelled from the menu item `destinationItem`,
    /// which leaves no destination.
    void CheckTheDestinationTurnsTheResultMarkGreen(W *w, bool W::*chosen, const char *destinationItem)
    {
        w->show();
        const QImage before = w->resultCanvas->grab().toImage();
        QCOMPARE(before, w->firstSourceCanvas->grab().toImage());
        ui->expectChooseFolder(Folder(QStringLiteral("dest")));
        QTest::mouseClick(w->resultCanvas, Qt::LeftButton);
        QVERIFY(w->*chosen);
        QCOMPARE(w->destinationFolder, Folder(QStringLiteral("dest")));
        QVERIFY(w->resultCanvas->grab().toImage() != before);
        ui->expectChooseFolder(QString());
        Item(w, destinationItem)->trigger();
        QVERIFY(w->destinationFolder.isEmpty());
        QVERIFY(w->*chosen);
        QVERIFY(w->resultCanvas->grab().toImage() != before);
    }

    /// After a run the window is idle again: "Close", every control the run locked (`locked`) enabled,
    /// no stop request, the result shown, and the bar at 0 of `barMaximum`, hidden when `barHidden`.
    /// The destination picker then keeps the result; a source picker (`sourcePicker`, choosing
    /// `sourceFolder`) empties it.
    void CheckTheIdleLookAfterARun(W *w, const QList<QWidget *> &locked, int barMaximum, bool barHidden,
                                   QPushButton *sourcePicker, const QString &sourceFolder)
    {
        QCOMPARE(w->closeButton->text(), QStringLiteral("Close"));
        QVERIFY(!w->IsRunning());
        for (QWidget *control : locked)
            QVERIFY2(control->isEnabled(), qPrintable(control->objectName() + control->metaObject()->className()));
        QVERIFY(!w->HitCancel);
        QVERIFY(!w->pImage.isNull());
        QCOMPARE(w->progressBar->value(), 0);
        QCOMPARE(w->progressBar->maximum(), barMaximum);
        QCOMPARE(w->progressBar->isHidden(), barHidden);
        ui->expectChooseFolder(myDir.filePath(QStringLiteral("dest")));
        w->destinationFolderButton->click();
        QVERIFY(!w->pImage.isNull());
        ui->expectChooseFolder(sourceFolder);
        sourcePicker->click();
        QVERIFY(w->pImage.isNull());
    }

    /// During a run of the ready window `w`: the running look ("Cancel", every control in `locked`
    /// disabled, the bar shown); the folder commands of the menu (`folderItems`) and the previews ask
    /// nothing; Cancel pressed before the passes begin neither closes the window nor stops the run, which
    /// writes all its `outputs` files.
    void CheckCancelBeforeThePassesIsLost(W *w, const QList<const char *> &folderItems, const QList<QWidget *> &locked,
                                          int outputs)
    {
        bool sawRun = false;
        QTimer::singleShot(0, w, [&] {
            sawRun = w->IsRunning() && w->closeButton->text() == QLatin1String("Cancel") && w->progressBar->isVisible();
            for (QWidget *control : locked)
                sawRun = sawRun && !control->isEnabled();
            // Any dialog these asked for would be reported by the scripted user.
            for (const char *item : folderItems)
                Item(w, item)->trigger();
            for (BatchPreviewCanvas *canvas : {w->firstSourceCanvas, w->secondSourceCanvas, w->resultCanvas})
                QTest::mouseClick(canvas, Qt::LeftButton);
            // Pressed before the passes begin, the cancel is lost when they do.
            w->closeButton->click();
        });
        w->startButton->click();
        QVERIFY(sawRun);
        QVERIFY(w->isVisible());
        QCOMPARE(Outputs().size(), outputs);
        QCOMPARE(w->closeButton->text(), QStringLiteral("Close"));
    }

    /// A write the system refuses (a file larger than the process may write) stops the run of the ready
    /// window `w` at its first file, with one stop message naming the file and the system's reason; the
    /// window is idle again and no partial file is left.
    void CheckAWriteTheSystemRefusesStopsTheRunWithItsReason(W *w)
    {
        ui->expectMessage();
        {
            const FileSizeLimit limit(16);
            w->startButton->click();
        }
        const QString file = QDir::toNativeSeparators(myDir.filePath(QStringLiteral("dest/New Image 00001.png")));
        QCOMPARE(
            ui->messages,
            QStringList{
                QStringLiteral("2|The run stopped: \"%1\" could not be written: %2.").arg(file, SystemReason(EFBIG))});
        QVERIFY(Outputs().isEmpty());
        QCOMPARE(w->closeButton->text(), QStringLiteral("Close"));
        QVERIFY(!w->IsRunning());
    }

    /// A run of the ready window `w` that throws (the stop message of a refused write fails to show) is
    /// reported in the error window where the start button called the window, never through Qt's frames;
    /// the window is idle again and its next run writes its files.
    void CheckARunThatThrowsIsReportedAndTheWindowGoesOn(W *w)
    {
        auto *failing = new FailingMessages;
        SetUiServices(std::unique_ptr<UiServices>(failing));
        ui = failing;
        ui->expectMessage();
        QString report;
        ui->expectModal([&report](QDialog &dialog) {
            if (const auto *window = qobject_cast<frmError *>(&dialog))
                report = window->reportField->toPlainText();
            return int(QDialog::Rejected);
        });
        {
            const FileSizeLimit limit(16);
            QTest::mouseClick(w->startButton, Qt::LeftButton);
        }
        QVERIFY2(report.startsWith(QStringLiteral("Error: Out of Bounds\n")), qPrintable(report));
        QVERIFY(Outputs().isEmpty());
        QCOMPARE(w->closeButton->text(), QStringLiteral("Close"));
        QVERIFY(!w->IsRunning());
        failing->failing = false;
        QTest::mouseClick(w->startButton, Qt::LeftButton);
        QVERIFY(!Outputs().isEmpty());
    }

    /// Return presses Start, refused by the start check with `note`; Escape presses Close, which closes
    /// the window and brings the launcher back.
    void CheckReturnStartsAndEscapeCloses(W *w, const QString &note)
    {
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        ui->expectMessage();
        QTest::keyClick(w, Qt::Key_Return);
        QCOMPARE(ui->messages, QStringList{note});
        QPointer<W> watched(w);
        QTest::keyClick(w, Qt::Key_Escape);
        Settle();
        QVERIFY(!watched);
        QCOMPARE(launcherShown, 1);
    }

    /// Closes the ready window `w` through its menu item `closeItem` in the start pause of a run: the
    /// window is forgotten at once and the launcher is back, the run stops after its first file, and
    /// the window goes only once the run has returned.
    void CheckClosingDuringARun(W *w, const char *closeItem)
    {
        QPointer<W> watched(w);
        QTimer::singleShot(0, w, [w, closeItem] { Item(w, closeItem)->trigger(); });
        w->startButton->click();
        QVERIFY(watched);
        QVERIFY(!SingleWindow<W>::current());
        QCOMPARE(launcherShown, 1);
        // Closed in the start pause: the run stops at its first test of the stop request, one file on.
        QCOMPARE(Outputs(), QStringList{"New Image 00001.png"});
        Settle();
        QVERIFY(!watched);
    }

    /// Open Help opens one page; the Close button closes the window and brings the launcher back.
    void CheckHelpAndCloseButton(W *w)
    {
        ui->expectOpenUrl();
        Item(w, "mnuOpenHelp")->trigger();
        QCOMPARE(ui->urls.size(), 1);
        QPointer<W> watched(w);
        w->closeButton->click();
        Settle();
        QVERIFY(!watched);
        QCOMPARE(launcherShown, 1);
    }
};
