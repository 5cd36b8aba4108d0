#pragma once

#include "BatchHostRecorder.h"

#include "app/Module1.h"
#include "picture/Picture.h"
#include "support/ScriptedUiServices.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

/// @brief The frame of a batch run's test: a scripted user who must be asked nothing unexpected, a
///        temporary folder holding the run's folders, and a host that records what the run asked.
class BatchRunTest : public testing::Test
{
protected:
    /// Resets the shared state, installs the scripted user and makes `folders` in the temporary folder.
    void SetUpFolders(std::initializer_list<const char *> folders)
    {
        Module1::ResetGlobals();
        ui = ScriptedUiServices::Install();
        ASSERT_TRUE(root.isValid());
        for (const char *name : folders)
            ASSERT_TRUE(QDir(root.path()).mkdir(QString::fromLatin1(name)));
    }
    void TearDown() override { EXPECT_TRUE(ui->unexpected.isEmpty()) << qPrintable(ui->report()); }

    QString Path(const QString &relative) const { return root.filePath(relative); }

    /// The messages the run gave, one a line.
    std::string Messages() const { return host.messages.join(u'\n').toStdString(); }

    /// The stop message of a write that the system refused for `reason`, as the host records it.
    static std::string WriteStop(const QString &path, const QString &reason)
    {
        return QStringLiteral("2|The run stopped: \"%1\" could not be written: %2.")
            .arg(QDir::toNativeSeparators(path), reason)
            .toStdString();
    }
    /// Why a file cannot be written where a folder of its name stands.
    static inline const QString kFolderInTheWay = QStringLiteral("Filename refers to a directory");

    /// Fills `folder` from a pattern, one item per letter, named `stem` and its position so that they
    /// list in that order: 'p' the next picture `make` gives (numbered from 1), 'x' a visible file that
    /// is no picture, 'h' a hidden file that is no picture (listed first), 'd' a subfolder.
    void Fill(const char *folder, const char *stem, const char *pattern, const std::function<Picture(int)> &make)
    {
        int n = 0;
        for (int i = 0; pattern[i]; ++i) {
            const QString name =
                QStringLiteral("%1/%2%3%4")
                    .arg(QLatin1String(folder), QLatin1String(pattern[i] == 'h' ? "." : ""), QLatin1String(stem))
                    .arg(i, 2, 10, QLatin1Char('0'));
            if (pattern[i] == 'p') {
                ASSERT_TRUE(make(++n).save(Path(name + ".png")));
            } else if (pattern[i] == 'd') {
                ASSERT_TRUE(QDir(root.path()).mkdir(name));
            } else {
                QFile file(Path(name + ".txt"));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("not a picture");
            }
        }
    }

    QTemporaryDir root;
    BatchHostRecorder host;
    ScriptedUiServices *ui = nullptr;
};
