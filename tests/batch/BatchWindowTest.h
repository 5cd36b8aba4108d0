#pragma once

#include "support/ScriptedUiTest.h"

#include "app_ui/MenuBarBuilder.h"
#include "app_ui/SingleWindow.h"
#include "app_ui/WorkWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

/// @brief What the tests of the batch window W share: an emptied temporary folder before each test, a
///        count of the launcher's returns, the window's menu items, and closing the window after each test.
/// @note QtTest runs only slots, and this template has none: a test class declares init() and cleanup()
///       as private slots that call these.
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
        w->PushButton3->click();
        QVERIFY(watched);
        QVERIFY(!SingleWindow<W>::current());
        QCOMPARE(launcherShown, 1);
        // Closed in the start pause: the run stops at its first test of the stop request, one file on.
        QCOMPARE(Outputs(), QStringList{"New Image 00001.png"});
        Settle();
        QVERIFY(!watched);
    }

    /// The files in the "dest" subfolder, by name.
    QStringList Outputs() { return QDir(myDir.filePath(QStringLiteral("dest"))).entryList(QDir::Files, QDir::Name); }
};
