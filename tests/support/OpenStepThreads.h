#pragma once

// Header-only, like WindowTestSupport.h: only the tests of windows that open pictures include it.

#include "support/OversizedPictures.h"
#include "support/ScriptedUiServices.h"
#include "support/WindowTestSupport.h"

#include "picture_ui/PictureOpenQuestion.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QStringList>
#include <QTest>
#include <QThread>

#include <mutex>
#include <tuple>

/// @brief While it lives, every open goes through the program's own steps, and each step notes its name
///        as it runs: "probe", "decode", "toWorkingKind", "probeMpo" or "openMpo", followed by " on the
///        window's thread" where it ran there, which would freeze the window for as long as it takes.
class OpenStepThreads
{
public:
    OpenStepThreads() : myPlain(SetPictureOpenSteps({}))
    {
        PictureOpenSteps noting;
        noting.probe = [this](const QString &file) {
            Note("probe");
            return myPlain.probe(file);
        };
        noting.decode = [this](const QString &file) {
            Note("decode");
            return myPlain.decode(file);
        };
        noting.toWorkingKind = [this](const Picture &decoded) {
            Note("toWorkingKind");
            return myPlain.toWorkingKind(decoded);
        };
        noting.probeMpo = [this](const QString &file) {
            Note("probeMpo");
            return myPlain.probeMpo(file);
        };
        noting.openMpo = [this](const QString &file, qint64 allowed) {
            Note("openMpo");
            return myPlain.openMpo(file, allowed);
        };
        SetPictureOpenSteps(std::move(noting));
    }

    ~OpenStepThreads() { SetPictureOpenSteps(myPlain); }

    OpenStepThreads(const OpenStepThreads &) = delete;
    OpenStepThreads &operator=(const OpenStepThreads &) = delete;

    /// The steps that ran since the last call, in the order they began.
    QStringList Take()
    {
        const std::lock_guard lock(myMutex);
        return std::exchange(myNoted, {});
    }

private:
    void Note(const char *step)
    {
        const bool onWindowThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        const std::lock_guard lock(myMutex);
        myNoted << QLatin1String(step) + (onWindowThread ? QStringLiteral(" on the window's thread") : QString());
    }

    PictureOpenSteps myPlain;
    std::mutex myMutex;
    QStringList myNoted;
};

/// The steps of an open of a single picture that is not yet of the working kind.
inline QStringList PictureSteps()
{
    return {QStringLiteral("probe"), QStringLiteral("decode"), QStringLiteral("toWorkingKind")};
}

/// The steps of an open of an MPO file.
inline QStringList MpoSteps()
{
    return {QStringLiteral("probeMpo"), QStringLiteral("openMpo")};
}

/// A grey picture of `width` x `height` with a different level in every pixel of a row, as Qt's PNG
/// reader gives it back: one channel of 8 bits, which every window converts to its working kind.
inline Picture GreyPicture(int width, int height)
{
    QImage grey(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            grey.scanLine(y)[x] = uchar(x * 7 + y * 3);
    return grey;
}

/// A PNG file of GreyPicture(width, height) in `folder`, written by Qt's writer, which keeps it grey.
inline QString GreyPng(const QTemporaryDir &folder, const QString &name, int width, int height)
{
    const QString path = folder.filePath(name);
    if (!GreyPicture(width, height).save(path, "PNG"))
        return {};
    return path;
}

/// An MPO file in `folder` of two small JPEG views without an index, so that its views are found by
/// searching the whole file.
inline QString MpoWithoutIndex(const TestFolder &folder, const QString &name)
{
    const auto jpeg = [](QRgb colour) {
        QImage picture(48, 32, QImage::Format_RGB32);
        picture.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPEG", 90);
        return WithExifSegment(bytes);
    };
    return folder.File(name, MpoOf(jpeg(qRgb(200, 40, 40)), jpeg(qRgb(20, 40, 220))));
}

/// The rows of a test of where the steps of an open run, for a stereo-pair window: the way the file
/// comes in (a menu item, or "drop" on the left side), whether it is an MPO file, and the steps.
inline void AddStereoPairStepRows()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("mpo");
    const std::tuple<const char *, const char *, bool> rows[] = {
        {"Open Left Picture, grey PNG", "mnuOpenLeftPicture", false},
        {"Open Right Picture, grey PNG", "mnuOpenRightPicture", false},
        {"Open Side by Side, grey PNG", "mnuOpenDualImage", false},
        {"dropped, grey PNG", "drop", false},
        {"Open MPO, no index", "mnuOpenMPO", true},
        {"Open Left Picture, MPO without an index", "mnuOpenLeftPicture", true},
        {"dropped, MPO without an index", "drop", true},
    };
    for (const auto &[name, way, mpo] : rows)
        QTest::newRow(name) << QString::fromLatin1(way) << mpo;
}

/// Brings a grey PNG file, or an MPO file without an index, into the stereo-pair window `w` the way a
/// row of AddStereoPairStepRows says, and checks that every step of the open ran away from the window's
/// thread, in the order of the open, and that the side took the grey picture as the working kind.
template <class Window> void CheckOpenStepThreads(ScriptedUiServices *ui, Window *w, const TestFolder &folder)
{
    QFETCH(QString, way);
    QFETCH(bool, mpo);
    constexpr int kWidth = 64;
    constexpr int kHeight = 40;
    const QString file = mpo ? MpoWithoutIndex(folder, QStringLiteral("no index.mpo"))
                             : GreyPng(folder, QStringLiteral("grey.png"), kWidth, kHeight);
    QVERIFY(!file.isEmpty());
    OpenStepThreads steps;
    if (way == QLatin1String("drop")) {
        w->OnLeftCanvasDrop(file);
    } else {
        ui->expectOpenFile(file);
        Choose(w, qPrintable(way));
    }
    QCOMPARE(steps.Take(), mpo ? MpoSteps() : PictureSteps());
    QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->messages.join(u'\n')));
    const Picture working = GreyPicture(kWidth, kHeight).convertToFormat(QImage::Format_RGB32);
    const Picture &side = way == QLatin1String("mnuOpenRightPicture") ? w->pRight : w->pLeft;
    QCOMPARE(side.format(), QImage::Format_RGB32);
    if (mpo)
        QCOMPARE(side.size(), QSize(48, 32));
    else if (way == QLatin1String("mnuOpenDualImage"))
        QCOMPARE(side, working.copy(0, 0, kWidth / 2, kHeight));
    else
        QCOMPARE(side, working);
}
