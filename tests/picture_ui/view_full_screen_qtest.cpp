/*
 * Opens the full-screen viewer on a picture held in the global Module1::pFullScreen and compares
 * what it shows with pixels worked out in the tests. Opening and drawing are separate moments: the
 * viewer comes back at once, and pImage fills later while the event loop runs, so pixel checks
 * wait for it first. The global picture and the one open viewer outlive a test function, which is
 * why each test sets its own picture and cleanup closes what is still open.
 */
#include "app/Exceptions.h"
#include "app/Module1.h"
#include "picture/FullScreenGeometry.h"
#include "picture_ui/frmViewFullScreen.h"
#include "support/OpenStepThreads.h"
#include "support/PixelFixtures.h"
#include "support/ScriptedUiServices.h"
#include "support/ScriptedUiTest.h"
#include "support/TestEnvironment.h"

#include <QDeadlineTimer>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>

#include <atomic>

/// Notes what a viewer shows at each close that reaches it.
class ClosesSeen : public QObject
{
public:
    QList<Picture> shown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The cast is unchecked, so this filter may be installed on a full-screen viewer and on
        // nothing else.
        if (event->type() == QEvent::Close)
            shown << static_cast<class frmViewFullScreen *>(watched)->pImage;
        // False passes the event on to the viewer, so watching a close does not prevent it.
        return false;
    }
};

class ViewFullScreenTest : public ScriptedUiTest
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function, also after a failed one, so a test that stops
    // early leaves no viewer behind. This slot hides the base cleanup, which therefore has to be
    // called by name.
    void cleanup()
    {
        // The class keyword is needed because a function called frmViewFullScreen hides the type
        // of the same name.
        if (class frmViewFullScreen *viewer = frmViewFullScreenIfOpen())
            viewer->close();
        Settle();
        ScriptedUiTest::cleanup();
    }

    void shrinksByStepsAndCentresOnBlack_OnceTheTimerFires()
    {
        // An exact fit of 2000 x 1000 would be 1440 x 720 here, but the expected picture is the
        // smaller 1394 x 696. Its margins are (1440 - 1394) / 2 = 23 columns and (900 - 696) / 2 =
        // 102 rows.
        ui->screen = QRect(0, 0, 1440, 900);
        const QRgb red = qRgb(255, 0, 0);
        Module1::pFullScreen = SolidPicture(2000, 1000, red);
        QWidget caller;
        caller.show();
        class frmViewFullScreen *viewer = frmViewFullScreen();
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Full Screen"));
        QVERIFY(viewer->isVisible());
        QVERIFY(viewer->windowState().testFlag(Qt::WindowFullScreen));
        QVERIFY(caller.isVisible());
        QTRY_VERIFY(!viewer->pImage.isNull());

        const Picture shown = viewer->pImage;
        QCOMPARE(shown.size(), QSize(1440, 900));
        QCOMPARE(shown.copy(23, 102, 1394, 696), SolidPicture(1394, 696, red));
        const QRgb black = qRgb(0, 0, 0);
        QCOMPARE(shown.copy(0, 0, 1440, 102), SolidPicture(1440, 102, black));
        QCOMPARE(shown.copy(0, 798, 1440, 102), SolidPicture(1440, 102, black));
        QCOMPARE(shown.copy(0, 0, 23, 900), SolidPicture(23, 900, black));
        QCOMPARE(shown.copy(1417, 0, 23, 900), SolidPicture(23, 900, black));
        // The viewer only reads the caller's picture.
        QCOMPARE(Module1::pFullScreen, SolidPicture(2000, 1000, red));
    }

    void aSmallPictureKeepsItsSize()
    {
        ui->screen = QRect(0, 0, 1000, 800);
        const QRgb blue = qRgb(0, 0, 255);
        Module1::pFullScreen = SolidPicture(101, 51, blue);
        class frmViewFullScreen *viewer = frmViewFullScreen();
        QTRY_VERIFY(!viewer->pImage.isNull());
        // Odd leftovers are rounded down: (1000 - 101) / 2 = 449.5 gives 449 and (800 - 51) / 2 =
        // 374.5 gives 374. The columns next to the picture, 448 and 449 + 101 = 550, must be
        // black, which shows that it was not stretched.
        QCOMPARE(viewer->pImage.copy(449, 374, 101, 51), SolidPicture(101, 51, blue));
        QCOMPARE(viewer->pImage.copy(448, 374, 1, 51), SolidPicture(1, 51, qRgb(0, 0, 0)));
        QCOMPARE(viewer->pImage.copy(550, 374, 1, 51), SolidPicture(1, 51, qRgb(0, 0, 0)));
    }

    void theCloseButtonSitsInTheBottomRightCorner()
    {
        Module1::pFullScreen = SolidPicture(10, 10, 0);
        class frmViewFullScreen *viewer = frmViewFullScreen();
        viewer->resize(640, 480);
        QCOMPARE(viewer->pictureCanvas->geometry(), QRect(0, 0, 640, 480));
        QCOMPARE(viewer->closeButton->geometry(), QRect(640 - 7 - 80, 480 - 8 - 22, 80, 22));
        QCOMPARE(viewer->closeButton->text(), QStringLiteral("&Close"));
    }

    void thereIsOneViewer_AndClosingItForgetsIt()
    {
        Module1::pFullScreen = SolidPicture(10, 10, 0);
        class frmViewFullScreen *viewer = frmViewFullScreen();
        QCOMPARE(frmViewFullScreen(), viewer);
        QTest::mouseClick(viewer->closeButton, Qt::LeftButton);
        // Asked before Settle, so the click itself has to make the viewer forgotten, not some
        // later event.
        QVERIFY(!frmViewFullScreenIfOpen());
        Settle();
        QVERIFY(frmViewFullScreen() != nullptr);
    }

    void returnAndEscapeClose()
    {
        Module1::pFullScreen = SolidPicture(10, 10, 0);
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            class frmViewFullScreen *viewer = frmViewFullScreen();
            viewer->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(viewer));
            QTest::keyClick(viewer, key);
            QVERIFY(!frmViewFullScreenIfOpen());
            Settle();
        }
    }

    void theDrawingRunsAwayFromTheWindowsThread_AndGivesThePictureAPainterGivesThere()
    {
        ui->screen = QRect(0, 0, 1280, 800);
        const Picture picture = NoisePicture(2400, 1100, 7);
        Module1::pFullScreen = picture;
        OpenStepThreads steps;
        class frmViewFullScreen *viewer = frmViewFullScreen();
        QTRY_VERIFY(!viewer->pImage.isNull());
        QCOMPARE(steps.Take(), QStringList{QStringLiteral("full screen")});

        Picture expected(QSize(1280, 800), QImage::Format_RGB32);
        expected.fill(Qt::black);
        {
            QPainter painter(&expected);
            // The picture has to shrink to fit 1280 x 800, so the filter decides the pixel values;
            // without the same hint the noise would come out differently.
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(FitFullScreen(picture.size(), QSize(1280, 800)), picture);
        }
        QVERIFY(SamePixels(viewer->pImage, expected));
        QVERIFY(SamePixels(Module1::pFullScreen, picture));
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->messages.join(u'\n')));
    }

    void closingWhileItDrawsWaitsForTheDrawing_AndANewPictureMeanwhileIsNotDrawn()
    {
        ui->screen = QRect(0, 0, 640, 400);
        const QRgb green = qRgb(0, 200, 0);
        Module1::pFullScreen = SolidPicture(320, 200, green);
        class frmViewFullScreen *viewer = frmViewFullScreen();
        // While the pass runs, the window is told to close and another picture is put in its place. A pass
        // on the window's thread would wait for that in vain, so it waits no longer than a few seconds.
        std::atomic<bool> asked{false};
        // Setting an empty runner hands back the present one, which the new runner still needs for
        // the drawing itself. The guard is declared after asked and plain, so it takes the new
        // runner away before those locals, held by reference, are gone.
        const PicturePass::Runner plain = PicturePass::SetRunner({});
        const auto restore = qScopeGuard([&plain] { PicturePass::SetRunner(plain); });
        PicturePass::SetRunner([&](const char *name, const std::function<void()> &pass) {
            QMetaObject::invokeMethod(viewer, [&] {
                viewer->close();
                Module1::pFullScreen = SolidPicture(320, 200, qRgb(200, 0, 0));
                // Set last, so the pass goes on only once the close has been asked for and the
                // other picture is in place.
                asked = true;
            });
            QDeadlineTimer deadline(5000);
            while (!asked.load() && !deadline.hasExpired())
                QThread::msleep(1);
            plain(name, pass);
        });
        ClosesSeen closes;
        viewer->installEventFilter(&closes);
        QTRY_VERIFY(!frmViewFullScreenIfOpen());
        QVERIFY(asked.load());
        // One close event arrives, and by then pImage holds the finished green picture, centred at
        // (640 - 320) / 2 = 160 and (400 - 200) / 2 = 100. Red pixels would mean that the pass had
        // picked up the swapped picture.
        QCOMPARE(closes.shown.size(), 1);
        QCOMPARE(closes.shown.front().copy(160, 100, 320, 200), SolidPicture(320, 200, green));
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->messages.join(u'\n')));
    }

    void drawingWithoutAPictureIsAnError()
    {
        Module1::pFullScreen = SolidPicture(10, 10, 0);
        class frmViewFullScreen *viewer = frmViewFullScreen();
        // The viewer's own drawing has to be over first, so that emptying the global picture
        // affects just the direct call below.
        QTRY_VERIFY(!viewer->pImage.isNull());
        Module1::pFullScreen = Picture();
        QVERIFY_THROWS_EXCEPTION(NilObjectException, viewer->DrawImage());
    }
};

QUENDREL_TEST_MAIN(ViewFullScreenTest)
#include "view_full_screen_qtest.moc"
