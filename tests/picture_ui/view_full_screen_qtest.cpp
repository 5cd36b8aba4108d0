#include "app/Exceptions.h"
#include "app/Module1.h"
#include "picture_ui/frmViewFullScreen.h"
#include "support/PixelFixtures.h"
#include "support/ScriptedUiServices.h"
#include "support/ScriptedUiTest.h"
#include "support/TestEnvironment.h"

#include <QPushButton>

class ViewFullScreenTest : public ScriptedUiTest
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        if (class frmViewFullScreen *viewer = frmViewFullScreenIfOpen())
            viewer->close();
        Settle();
        ScriptedUiTest::cleanup();
    }

    void shrinksByStepsAndCentresOnBlack_OnceTheTimerFires()
    {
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

    void drawingWithoutAPictureIsAnError()
    {
        Module1::pFullScreen = SolidPicture(10, 10, 0);
        class frmViewFullScreen *viewer = frmViewFullScreen();
        QTRY_VERIFY(!viewer->pImage.isNull());
        Module1::pFullScreen = Picture();
        QVERIFY_THROWS_EXCEPTION(NilObjectException, viewer->DrawImage());
    }
};

QUENDREL_TEST_MAIN(ViewFullScreenTest)
#include "view_full_screen_qtest.moc"
