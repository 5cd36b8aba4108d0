#pragma once

// What the tests of the work windows share. Header-only and free of window headers: the menu helpers
// are templates over the window class, so the support library still links only app, and only the tests
// that include this reach the picture library.

#include "support/ScriptedUiServices.h"

#include "app/MenuBarBuilder.h"
#include "app/UiServices.h"
#include "picture/PictureFile.h"

#include <QFile>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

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
};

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
