#pragma once

// Header-only, like WindowTestSupport.h: only the tests of windows that open pictures include it.

#include "support/OversizedPictures.h"
#include "support/ScriptedUiServices.h"
#include "support/WindowTestSupport.h"

#include "picture_ui/PictureOpenQuestion.h"
#include "picture_ui/PicturePass.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QStringList>
#include <QTest>
#include <QThread>

#include <mutex>
#include <tuple>

/// @brief While it lives, every open goes through the program's own steps, and each step notes its name
///        as it runs: "probe", "decode", "toWorkingKind", "probeMpo", "openMpo", or the name of the
///        window's pass after them ("split", "zoom" ...), followed by " on the window's thread" where it
///        ran there, which would freeze the window for as long as it takes. A window's own passes over a
///        whole picture outside an open ("zoom", "crop", "resize" ...) note their names the same way.
class OpenStepThreads
{
public:
    OpenStepThreads() : myPlain(SetPictureOpenSteps({})), myPlainPass(PicturePass::SetRunner({}))
    {
        PicturePass::SetRunner([this](const char *name, const std::function<void()> &pass) {
            Note(name);
            myPlainPass(name, pass);
        });
        PictureOpenSteps noting;
        noting.probe = [this](const QString &file) {
            Note("probe");
            return myPlain.probe(file);
        };
        noting.decode = [this](const QString &file, qint64 allowedBytes) {
            Note("decode");
            return myPlain.decode(file, allowedBytes);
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
        noting.afterOpen = [this](const char *name, const std::function<void()> &pass) {
            Note(name);
            myPlain.afterOpen(name, pass);
        };
        SetPictureOpenSteps(std::move(noting));
    }

    ~OpenStepThreads()
    {
        SetPictureOpenSteps(myPlain);
        PicturePass::SetRunner(myPlainPass);
    }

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
    PicturePass::Runner myPlainPass;
    std::mutex myMutex;
    QStringList myNoted;
};

/// The steps of an open of a single picture that is not yet of the working kind.
inline QStringList PictureSteps()
{
    return {QStringLiteral("probe"), QStringLiteral("decode"), QStringLiteral("toWorkingKind")};
}

/// The steps of an open of a side-by-side or top/bottom picture that is not yet of the working kind.
inline QStringList CombinedPictureSteps()
{
    return PictureSteps() << QStringLiteral("split");
}

/// The steps of an open of an MPO file into a stereo-pair window, which brings both views to one frame.
inline QStringList MpoSteps()
{
    return {QStringLiteral("probeMpo"), QStringLiteral("openMpo"), QStringLiteral("views into one frame")};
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

/// A small JPEG file's bytes of one colour.
inline QByteArray SolidJpeg(int width, int height, QRgb colour)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 90);
    return bytes;
}

/// An MPO file in `folder` of two small JPEG views without an index, so that its views are found by
/// searching the whole file: a red left view of 48 x 32 and a blue right view of `rightSize`.
inline QString MpoWithoutIndex(const TestFolder &folder, const QString &name, QSize rightSize = QSize(48, 32))
{
    return folder.File(name, MpoOf(SolidJpeg(48, 32, qRgb(200, 40, 40)),
                                   SolidJpeg(rightSize.width(), rightSize.height(), qRgb(20, 40, 220))));
}

/// The files the rows of AddStereoPairStepRows bring into a window.
enum class StepFile
{
    GreyPng,
    MpoWithoutIndex,
    MpoWithASmallerRightView, ///< without an index too
};

/// The rows of a test of where the steps of an open run, for a stereo-pair window: the way the file
/// comes in (a menu item, or "drop" on the left side), the file, and the steps it goes through.
inline void AddStereoPairStepRows()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("file");
    QTest::addColumn<QStringList>("steps");
    const auto grey = int(StepFile::GreyPng);
    const auto mpo = int(StepFile::MpoWithoutIndex);
    const std::tuple<const char *, const char *, int, QStringList> rows[] = {
        {"Open Left Picture, grey PNG", "mnuOpenLeftPicture", grey, PictureSteps()},
        {"Open Right Picture, grey PNG", "mnuOpenRightPicture", grey, PictureSteps()},
        {"Open Side by Side, grey PNG", "mnuOpenDualImage", grey, CombinedPictureSteps()},
        {"dropped, grey PNG", "drop", grey, PictureSteps()},
        {"Open MPO, no index", "mnuOpenMPO", mpo, MpoSteps()},
        {"Open Left Picture, MPO without an index", "mnuOpenLeftPicture", mpo, MpoSteps()},
        {"dropped, MPO without an index", "drop", mpo, MpoSteps()},
        {"Open MPO, a smaller right view", "mnuOpenMPO", int(StepFile::MpoWithASmallerRightView), MpoSteps()},
    };
    for (const auto &[name, way, file, steps] : rows)
        QTest::newRow(name) << QString::fromLatin1(way) << file << steps;
}

/// Brings a grey PNG file, or an MPO file without an index, into the stereo-pair window `w` the way a
/// row of AddStereoPairStepRows says, and checks that every step of the open ran away from the window's
/// thread, in the order of the open, and that the sides took the pictures as the working kind, the right
/// view of an MPO file in the left view's frame.
template <class Window> void CheckOpenStepThreads(ScriptedUiServices *ui, Window *w, const TestFolder &folder)
{
    QFETCH(QString, way);
    QFETCH(int, file);
    QFETCH(QStringList, steps);
    constexpr int kWidth = 64;
    constexpr int kHeight = 40;
    const auto kind = StepFile(file);
    const QString path = kind == StepFile::GreyPng
                             ? GreyPng(folder, QStringLiteral("grey.png"), kWidth, kHeight)
                             : MpoWithoutIndex(folder, QStringLiteral("no index.mpo"),
                                               kind == StepFile::MpoWithoutIndex ? QSize(48, 32) : QSize(32, 20));
    QVERIFY(!path.isEmpty());
    OpenStepThreads noted;
    if (way == QLatin1String("drop")) {
        w->OnLeftCanvasDrop(path);
    } else {
        ui->expectOpenFile(path);
        Choose(w, qPrintable(way));
    }
    QCOMPARE(noted.Take(), steps);
    QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->messages.join(u'\n')));
    const Picture working = GreyPicture(kWidth, kHeight).convertToFormat(QImage::Format_RGB32);
    const Picture &side = way == QLatin1String("mnuOpenRightPicture") ? w->pRight : w->pLeft;
    QCOMPARE(side.format(), QImage::Format_RGB32);
    if (kind != StepFile::GreyPng) {
        QCOMPARE(w->pLeft.size(), QSize(48, 32));
        QCOMPARE(w->pRight.size(), QSize(48, 32));
        QCOMPARE(w->pRight.format(), QImage::Format_RGB32);
        // Blue where the right view lies, white beyond a smaller one.
        QVERIFY(qBlue(w->pRight.pixel(4, 4)) > 150 && qRed(w->pRight.pixel(4, 4)) < 100);
        QCOMPARE(w->pRight.pixel(40, 25), kind == StepFile::MpoWithoutIndex ? w->pRight.pixel(4, 4) : 0xFFFFFFFFu);
    } else if (way == QLatin1String("mnuOpenDualImage")) {
        QCOMPARE(side, working.copy(0, 0, kWidth / 2, kHeight));
        QCOMPARE(w->pRight, working.copy(kWidth - kWidth / 2, 0, kWidth / 2, kHeight));
    } else {
        QCOMPARE(side, working);
    }
}
