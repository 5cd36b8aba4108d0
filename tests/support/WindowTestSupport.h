#pragma once

// What the tests of the work windows share. Header-only and free of window headers: the menu helpers
// are templates over the window class, so the support library still links only app, and only the tests
// that include this reach the picture library.

#include "support/FileSizeLimit.h"
#include "support/OversizedPictures.h"
#include "support/ScriptedUiServices.h"
#include "support/TestEnvironment.h"

#include "app/Exceptions.h"
#include "app/UiServices.h"
#include "app_ui/MenuBarBuilder.h"
#include "app_ui/WorkWindow.h"
#include "picture_files/PictureFileIO.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <functional>
#include <optional>
#include <tuple>

/// The item `name` of the window's menu bar, or null.
template <class Window> QAction *MenuItem(Window *w, const char *name)
{
    return MenuBarBuilder::Item(w->menuBar(), QLatin1String(name));
}

/// Chooses a menu item as the user does: enabling first, then the item, which does nothing when off.
template <class Window> void Choose(Window *w, const char *name)
{
    w->Event_EnableMenuItems();
    QAction *item = MenuItem(w, name);
    QVERIFY2(item, name);
    item->trigger();
}

/// @brief The folder of a test class's files, removed with it.
class TestFolder : public QTemporaryDir
{
public:
    /// A PNG file of `picture` in the folder.
    QString Png(const QString &name, const Picture &picture) const
    {
        const QString path = filePath(name);
        WritePictureFile(picture, path, "PNG");
        return path;
    }

    /// A file in the folder that is not a picture.
    QString TextFile(const QString &name) const
    {
        const QString path = filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("not a picture\n");
        return path;
    }

    /// A file in the folder holding `bytes`.
    QString File(const QString &name, const QByteArray &bytes) const
    {
        const QString path = filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }
};

/// Brings a picture declaring the largest size, or an MPO file of two (`mpo`), into the left side of the
/// stereo-pair window `w` the way a row of AddOversizedOpenRows says, answers Cancel to the question,
/// and checks that nothing else was asked.
template <class Window>
void DeclineOversizedOpen(ScriptedUiServices *ui, Window *w, const TestFolder &folder, const QString &way, bool mpo)
{
    const QByteArray grey = FlatGreyArithmeticJpeg(false);
    const QString file = mpo ? folder.File(QStringLiteral("largest pair.mpo"), MpoOf(grey, grey))
                             : folder.File(QStringLiteral("largest.jpg"), grey);
    ui->log.clear();
    if (way != QLatin1String("drop"))
        ui->expectOpenFile(file);
    const QString expected =
        ExpectDeclinedOpen(ui, QFileInfo(file).fileName(), mpo ? 2 * kLargestPictureBytes : kLargestPictureBytes);
    if (way == QLatin1String("drop"))
        w->OnLeftCanvasDrop(file);
    else
        Choose(w, qPrintable(way));
    QVERIFY2(OnlyExchangeBesidesDialogs(*ui, expected), qPrintable(ui->report()));
}

/// Brings the damaged MPO file `damaged` into the left side of the stereo-pair window `w` the way a row
/// of AddDamagedMpoRows says, and checks that "Error opening picture." was said exactly once and that
/// the window kept its left picture and has no right one.
template <class Window>
void OpenDamagedMpo(ScriptedUiServices *ui, Window *w, const QString &damaged, const QString &way)
{
    const qint64 left = w->pLeft.cacheKey();
    ui->messages.clear();
    if (way == QLatin1String("drop")) {
        ui->expectMessage();
        w->OnLeftCanvasDrop(damaged);
    } else {
        ui->expectOpenFile(damaged);
        ui->expectMessage();
        Choose(w, way == QLatin1String("menu") ? "mnuOpenMPO" : "mnuOpenLeftPicture");
    }
    QCOMPARE(ui->messages, QStringList{QStringLiteral("2|Error opening picture.")});
    QCOMPARE(w->pLeft.cacheKey(), left);
    QVERIFY(w->pRight.isNull());
}

/// Rows of the ways an oversized picture comes into a stereo-pair window: every open command and a
/// drop, of a single picture or an MPO file ("mpo"), into a window holding a pair or an empty one
/// ("empty"). `dropOnEmpty` adds a single picture dropped on an empty window.
inline void AddOversizedOpenRows(bool dropOnEmpty)
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("mpo");
    QTest::addColumn<bool>("empty");
    const std::tuple<const char *, const char *, bool, bool> rows[] = {
        {"Open Left Picture", "mnuOpenLeftPicture", false, false},
        {"Open Right Picture", "mnuOpenRightPicture", false, false},
        {"Open Left Picture, empty window", "mnuOpenLeftPicture", false, true},
        {"Open Left Picture, MPO", "mnuOpenLeftPicture", true, false},
        {"Open Left Picture, MPO, empty window", "mnuOpenLeftPicture", true, true},
        {"Open MPO", "mnuOpenMPO", true, false},
        {"Open MPO, empty window", "mnuOpenMPO", true, true},
        {"Open Side by Side", "mnuOpenDualImage", false, false},
        {"dropped", "drop", false, false},
        {"dropped, empty window", "drop", false, true},
        {"dropped, MPO", "drop", true, false},
        {"dropped, MPO, empty window", "drop", true, true},
    };
    for (const auto &[name, way, mpo, empty] : rows)
        if (dropOnEmpty || QLatin1String(way) != QLatin1String("drop") || mpo || !empty)
            QTest::newRow(name) << QString::fromLatin1(way) << mpo << empty;
}

/// The rows of a test of MPO files whose views do not decode, each opened in each way a window offers:
/// the file ("damaged"), the way ("menu": Open MPO, "open": Open Left Picture, "drop": dropped on the
/// left side) and whether the left side holds a picture before. The files are a camera's MPO file cut
/// inside its right view, and two pictures each cut in half, found by the split and by an index.
inline void AddDamagedMpoRows(const TestFolder &folder)
{
    QTest::addColumn<QString>("damaged");
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("sideHoldsPicture");
    QUENDREL_QSKIP_WITHOUT_TEST_DATA("mpo/sugarshack.mpo");
    QFile camera(TestDataPath(QStringLiteral("mpo/sugarshack.mpo")));
    QVERIFY(camera.open(QIODevice::ReadOnly));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(qRgb(30, 160, 90));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(picture.save(&buffer, "JPEG", 90));
    const QByteArray half = jpeg.left(jpeg.size() / 2);
    const QString damaged[] = {
        folder.File(QStringLiteral("camera cut.mpo"), camera.read(90'000)),
        folder.File(QStringLiteral("halves.mpo"), MpoOf(half, half)),
        folder.File(QStringLiteral("indexed halves.mpo"), MpoWithIndex(half, half)),
    };
    const std::tuple<const char *, const char *, bool> ways[] = {
        {"Open MPO", "menu", true},
        {"Open Left Picture on an empty side", "open", false},
        {"Open Left Picture on a side with a picture", "open", true},
        {"dropped on an empty side", "drop", false},
        {"dropped on a side with a picture", "drop", true},
    };
    for (const QString &file : damaged)
        for (const auto &[what, way, holds] : ways)
            QTest::newRow(qPrintable(QFileInfo(file).fileName() + QStringLiteral(", ") + QLatin1String(what)))
                << file << QString::fromLatin1(way) << holds;
}

/// The rows of a test of the close question that a window with an unsaved anaglyph asks: the answer,
/// the file name the save dialog returns (empty: the dialog is cancelled), and whether the window closes.
inline void AddCloseQuestionRows()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("saveTo");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Cancel") << int(UiServices::Answer::Cancel) << QString() << false;
    QTest::newRow("Discard") << int(UiServices::Answer::Alternate) << QString() << true;
    QTest::newRow("Save, confirmed") << int(UiServices::Answer::Action) << QStringLiteral("out.png") << true;
    QTest::newRow("Save, dialog cancelled") << int(UiServices::Answer::Action) << QString() << false;
}

/// Closes `w`, which holds an unsaved anaglyph, answering its question as the row of
/// AddCloseQuestionRows() says, and checks what follows: the window gone (`ifOpen` answers null) or
/// still there, the launcher shown once when it went, and a confirmed save written to `folder` under
/// the default name that begins with `savedTitle`.
template <class Window>
void CheckCloseQuestion(ScriptedUiServices *ui, Window *w, Window *(*ifOpen)(), const TestFolder &folder,
                        const int &launcherShown, const QString &savedTitle)
{
    QFETCH(int, answer);
    QFETCH(QString, saveTo);
    QFETCH(bool, closes);
    ui->expectQuestion(UiServices::Answer(answer));
    const QString target = saveTo.isEmpty() ? QString() : folder.filePath(saveTo);
    if (answer == int(UiServices::Answer::Action))
        ui->expectSaveFile(target);
    QCOMPARE(w->close(), closes);
    QCOMPARE(ifOpen() == nullptr, closes);
    QCOMPARE(launcherShown, closes ? 1 : 0);
    if (answer == int(UiServices::Answer::Action)) {
        QVERIFY(ui->log.last().startsWith(QStringLiteral("save: ") + savedTitle));
        QCOMPARE(QFile::exists(target), !target.isEmpty());
    }
    QVERIFY(ui->log.contains(QStringLiteral("question: Save Anaglyph [Save Anaglyph|Discard Anaglyph|Cancel]")));
}

/// The rows of a test of a save that the system refuses: a folder that has gone away, and a full disk
/// under a file saved there before (a limit on the size of files stands in for the disk: tests run as
/// root, which no permission stops).
inline void AddRefusedSaveRows()
{
    QTest::addColumn<QString>("saveTo");
    QTest::addColumn<bool>("diskFull");
    QTest::newRow("folder gone") << QStringLiteral("gone/out.png") << false;
    QTest::newRow("disk full") << QStringLiteral("earlier.png") << true;
}

/// A file the user saved before, which a save that fails must leave as it was.
inline void WriteEarlierFile(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("the user's file");
}

/// Whether the file WriteEarlierFile made is still as it was.
inline bool EarlierFileKept(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll() == "the user's file";
}

/// Everything in `folder`, so that a test can see that a failed save left nothing behind.
inline QStringList FolderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

/// Runs `save`, in which the user chooses `target` in one save dialog, as the row of
/// AddRefusedSaveRows() says: under the size limit when the disk is full.
inline void RunRefusedSave(ScriptedUiServices *ui, const QString &target, bool diskFull,
                           const std::function<void()> &save)
{
    ui->expectSaveFile(target);
    ui->expectMessage();
    std::optional<FileSizeLimit> limit;
    if (diskFull)
        limit.emplace(16); // less than any picture file's header
    save();
}

/// The stop message that tells the user the system refused `target` for the row's reason.
inline QString RefusedSaveMessage(const QString &target, bool diskFull)
{
    return QStringLiteral("2|Could not save %1: %2.").arg(target, SystemReason(diskFull ? EFBIG : ENOENT));
}

/// Saves the unsaved document of `w` where the system refuses it, as the row of AddRefusedSaveRows()
/// says, in each way a save is asked for: the close question, the same question during a quit, and
/// "Save Picture". Checks that each tells the user once in a stop message naming the file and the
/// reason, without the error report; that the window stays open and unsaved and the quit stops at it;
/// and that the file saved before is as it was, with nothing left beside it.
template <class Window>
void CheckRefusedSave(ScriptedUiServices *ui, Window *w, Window *(*ifOpen)(), const TestFolder &folder,
                      const int &launcherShown)
{
    QFETCH(QString, saveTo);
    QFETCH(bool, diskFull);
    const QString target = folder.filePath(saveTo);
    if (diskFull)
        WriteEarlierFile(target);
    const QStringList before = FolderEntries(folder.path());

    ui->expectQuestion(UiServices::Answer::Action);
    bool closed = true;
    RunRefusedSave(ui, target, diskFull, [&] { closed = w->close(); });
    QVERIFY(!closed);
    QCOMPARE(ifOpen(), w);

    ui->expectQuestion(UiServices::Answer::Action);
    bool quit = true;
    RunRefusedSave(ui, target, diskFull, [&] { quit = WorkWindow::CloseAllForQuit(); });
    QVERIFY(!quit);
    QCOMPARE(ifOpen(), w);

    RunRefusedSave(ui, target, diskFull, [&] { Choose(w, "FileSavePicture"); });

    QVERIFY(w->isDirty);
    QVERIFY(w->isWindowModified());
    QCOMPARE(launcherShown, 0);
    QVERIFY2(ui->done(), qPrintable(ui->report())); // the error report would be an unexpected dialog
    QCOMPARE(ui->messages, QStringList(3, RefusedSaveMessage(target, diskFull)));
    QCOMPARE(FolderEntries(folder.path()), before);
    if (diskFull)
        QVERIFY(EarlierFileKept(target));
}
