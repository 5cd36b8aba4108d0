/*
 * Drives the depth map creator window through its own widgets and checks three things: the picture
 * on screen (pImage), the stamped objects and the picture it hands back. Mouse events go straight
 * to the canvas, whose handlers update the preview in myMouse and the stamps in myDrawing.
 * Dialogs, messages and file names are answered by the scripted `ui`, so an answer has to be
 * queued before the action that asks for it. Leaving the window emits handedBack, which
 * HandedBackBy() catches. After that no creator is open, and a test needs a new one to go on.
 */
#include "support/DialogInput.h"
#include "support/OpenStepThreads.h"
#include "support/OversizedPictures.h"
#include "support/PixelFixtures.h"
#include "support/ScriptedUiServices.h"
#include "support/ScriptedUiTest.h"
#include "support/TestEnvironment.h"
#include "support/WindowTestSupport.h"

#include "app_ui/MenuBarBuilder.h"
#include "depth_map/CreatorCanvas.h"
#include "depth_map/frmDepthmapCreator.h"
#include "depth_map/frmTextTool.h"
#include "picture_files/PictureFileIO.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

namespace {

// Opaque black. The alpha byte matters because pixels are compared as whole QRgb values, and
// qRgb() also sets alpha to 255.
constexpr QRgb kBlack = 0xff000000;

// Compares alpha as well as the colour channels. An empty picture passes because neither loop
// runs, so it takes a size check beside this one to prove there were pixels to look at.
bool AllOf(const Picture &picture, QRgb colour)
{
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (PixelAt(picture, x, y) != colour)
                return false;
    return true;
}

} // namespace

/// The creator driven as a user would: tools, sliders, the canvas, its menus and the way out.
class DepthmapCreatorTest : public ScriptedUiTest
{
    Q_OBJECT

private:
    // Qt Test runs all the test functions on one object, so this folder is shared by them and
    // cleanup() does not empty it. Use a distinct file name in a new test, or compare the folder
    // before and after as the refused save does.
    TestFolder myDir;

    /// A creator opened on `edit` and `overlay`, shown but not modal.
    static class frmDepthmapCreator *Open(const Picture &edit = {}, const Picture &overlay = {})
    {
        // The factory function has the same name as the class and hides it, which is why the type
        // is written with `class` in front throughout.
        class frmDepthmapCreator *w = frmDepthmapCreator(edit, overlay);
        w->show();
        return w;
    }

    /// The drawing `w` hands back while `leave` runs, once the events that follow have run too.
    static std::optional<Picture> HandedBackBy(class frmDepthmapCreator *w, const std::function<void()> &leave)
    {
        // Stays unset if the signal is not emitted, which keeps "nothing handed back" apart from
        // "an empty picture handed back".
        std::optional<Picture> drawing;
        // Context object of the connection. It is declared after `drawing` and so destroyed before
        // it, which cuts the connection before the lambda's reference could dangle. A signal
        // emitted after this method returns is therefore not recorded.
        QObject listener;
        QObject::connect(w, &frmDepthmapCreator::handedBack, &listener,
                         [&drawing](const Picture &depthmap) { drawing = depthmap; });
        leave();
        // Runs before `drawing` is read, so that effects still waiting in the event queue are
        // included.
        Settle();
        return drawing;
    }

    /// A move over the canvas, with `buttons` held.
    static void Move(class frmDepthmapCreator *w, int x, int y, Qt::MouseButtons buttons = Qt::NoButton)
    {
        // The position is in canvas coordinates, which are also picture coordinates, as the canvas
        // and pImage are both 640 x 480.
        const QPointF at(x, y);
        // A move is not caused by a button, so the button argument is NoButton, and what is held
        // down goes into `buttons`.
        QMouseEvent move(QEvent::MouseMove, at, w->drawingCanvas->mapToGlobal(at), Qt::NoButton, buttons,
                         Qt::NoModifier);
        // sendEvent() runs the handler before it returns, so a test can read pImage or myMouse
        // straight after the call. The real cursor is not moved.
        QCoreApplication::sendEvent(w->drawingCanvas, &move);
    }

    /// A click on the canvas at (x, y), without moving there first.
    static void Click(class frmDepthmapCreator *w, int x = 5, int y = 5)
    {
        const QPointF at(x, y);
        // Qt reports the held buttons as they are after the event: the left button is in the set
        // for the press and gone from it for the release.
        QMouseEvent press(QEvent::MouseButtonPress, at, w->drawingCanvas->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w->drawingCanvas, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->drawingCanvas->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w->drawingCanvas, &release);
    }

    // Leaves by the button and gives the drawing, or an empty Picture if none was handed back,
    // which a size comparison then shows. The creator is no longer open afterwards, so `w` must
    // not be used again.
    static Picture UseDepthmap(class frmDepthmapCreator *w)
    {
        return HandedBackBy(w, [w] { w->useDepthmapButton->click(); }).value_or(Picture());
    }

    /// "Text Tool", answering the caption dialog with `caption` typed and "&Set" (or "&Cancel" when
    /// `set` is false).
    void ChooseText(class frmDepthmapCreator *w, const QString &caption, bool set = true)
    {
        // Queued before the click below, because the click opens the dialog and does not return
        // until it has been answered. The lambda captures the arguments by reference, so it has to
        // run before this method ends.
        ui->expectModal([&](QDialog &dialog) {
            // The cast is unchecked: the next modal dialog has to be the caption dialog. A change
            // that shows another dialog first would break this.
            auto &text = static_cast<frmTextTool &>(dialog);
            text.show();
            TypeOver(text.captionField, caption);
            QTest::mouseClick(set ? text.setButton : text.cancelButton, Qt::LeftButton);
            // The button click has already set the dialog's result, and this passes it on as the
            // outcome of the modal call.
            return text.result();
        });
        w->textButton->click();
    }

    // The order is fixed, as DownTools() builds its string from it. It also matches the tool
    // numbers: pointer 0, square 1, circle 2, triangle 3, text 4, so with one button down its
    // place in the string is the expected ToolType.
    static std::vector<QPushButton *> Tools(class frmDepthmapCreator *w)
    {
        return {w->pointerButton, w->squareButton, w->circleButton, w->triangleButton, w->textButton};
    }

    /// Which tool buttons are down, in button order, as a string of 0 and 1.
    static QString DownTools(class frmDepthmapCreator *w)
    {
        // With just the square down this gives "01000", with no button down "00000".
        QString down;
        for (QPushButton *button : Tools(w))
            down += button->isChecked() ? u'1' : u'0';
        return down;
    }

private slots:
    // Hides the base class slot of the same name, which Qt Test would otherwise call itself, so
    // the base version has to be called by hand. It also closes a creator left open by a test that
    // ended early or did not leave the window, so that the next test starts without one.
    void cleanup()
    {
        ScriptedUiTest::cleanup();
        if (class frmDepthmapCreator *w = frmDepthmapCreatorIfOpen())
            w->close();
        // Lets the events that follow the closing run now and not in the middle of the next test.
        Settle();
    }

    void aNewCreatorShowsItsStoredSettings()
    {
        class frmDepthmapCreator *w = Open();
        QCOMPARE(w->windowTitle(), QStringLiteral("Quendrel - Depthmap Creator"));
        QCOMPARE(w->centralWidget()->size(), QSize(883, 538));
        // Equal minimum and maximum sizes mean the user cannot resize the window.
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QVERIFY(!(w->windowFlags() &
                  (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(w->drawingCanvas->geometry(), QRect(223, 14, 640, 480));
        // The picture and the canvas have the same size, so a canvas position needs no scaling to
        // become a pixel.
        QCOMPARE(w->pImage.size(), QSize(640, 480));
        // The square button is down from the start, yet ToolType is still 0 further below: the
        // button state reaches myMouse only with a move or a tool click.
        QCOMPARE(DownTools(w), QStringLiteral("01000"));
        for (QPushButton *button : Tools(w))
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QCOMPARE(w->toolSizeSlider->value(), 100);
        QCOMPARE(w->toolSizeSlider->minimum(), 10);
        QCOMPARE(w->toolSizeSlider->maximum(), 480);
        QCOMPARE(w->toolColorSlider->value(), 127);
        QCOMPARE(w->ToolColor(), qRgb(127, 127, 127));
        QCOMPARE(w->ambientSlider->value(), 0);
        QCOMPARE(w->AmbientColor(), qRgb(0, 0, 0));
        QCOMPARE(w->backgroundMenu->currentIndex(), 0);
        QCOMPARE(w->backgroundMenu->itemText(1), QStringLiteral("Other Depthmap"));
        QVERIFY(w->ambientCaption->isEnabled() && w->ambientSwatch->isEnabled() && w->ambientSlider->isEnabled());
        // Open() was called without an overlay, so there is nothing the box could switch on.
        QVERIFY(!w->overlayBox->isChecked() && !w->overlayBox->isEnabled());
        QVERIFY(w->padBox->isChecked());
        QCOMPARE(w->closerHint->text(), QStringLiteral("White Objects Appear Closer"));
        // Until the mouse first crosses the canvas there is no preview.
        QCOMPARE(w->myMouse->ToolType, 0);
        QVERIFY(AllOf(w->pImage, kBlack));
    }

    // The padded width is 640 plus a margin of 72 on both sides, 784. The height stays 480.
    void useDepthmapAtOnceHandsBackTheBackground_data()
    {
        QTest::addColumn<int>("ambient");
        QTest::addColumn<bool>("pad");
        QTest::addColumn<QSize>("size");
        QTest::newRow("new, padded") << 0 << true << QSize(784, 480);
        QTest::newRow("grey, padded") << 200 << true << QSize(784, 480);
        QTest::newRow("grey, not padded") << 200 << false << QSize(640, 480);
    }

    void useDepthmapAtOnceHandsBackTheBackground()
    {
        QFETCH(int, ambient);
        QFETCH(bool, pad);
        QFETCH(QSize, size);
        class frmDepthmapCreator *w = Open();
        w->ambientSlider->setValue(ambient);
        w->padBox->setChecked(pad);
        const Picture result = UseDepthmap(w);
        QCOMPARE(result.size(), size);
        // Checking the whole picture covers the margins too: they take the same ambient grey as
        // the background, so no seam may show.
        QVERIFY(AllOf(result, qRgb(ambient, ambient, ambient)));
        QVERIFY(!frmDepthmapCreatorIfOpen());
    }

    // Passing a picture to edit starts the creator on "Other Depthmap", which switches the ambient
    // controls off, and leaves padding unchecked. The map is fitted to the canvas without keeping
    // its proportions: 1000 x 500 is scaled by 0.64 across and 0.96 down.
    void editingSqueezesTheMapAndHandsItBackAt640x480()
    {
        const Picture map = NoisePicture(1000, 500, 7);
        class frmDepthmapCreator *w = Open(map);
        QCOMPARE(w->backgroundMenu->currentIndex(), 1);
        QVERIFY(!w->ambientCaption->isEnabled() && !w->ambientSwatch->isEnabled() && !w->ambientSlider->isEnabled());
        QVERIFY(!w->padBox->isChecked());
        // The expected picture comes from the same function the drawing code offers, so this
        // proves that the map is shown and returned unchanged after that stretch. The stretch
        // itself is checked in the drawing tests.
        const Picture squeezed = StretchedPicture(map, QSize(640, 480));
        QVERIFY(SamePixels(w->pImage, squeezed));
        const Picture result = UseDepthmap(w);
        QCOMPARE(result.size(), QSize(640, 480));
        QVERIFY(SamePixels(result, squeezed));
    }

    // The ambient slider is disabled while a map is edited, but its grey still fills the margins.
    // It stands at 0 here, so they are black. The map occupies columns 72 to 711, that is 72 +
    // 639, and the four samples sit on either side of both borders.
    void paddingAnEditedMapUsesTheAmbientSwatch()
    {
        class frmDepthmapCreator *w = Open(SolidPicture(20, 10, qRgb(250, 250, 250)));
        w->padBox->setChecked(true);
        const Picture result = UseDepthmap(w);
        QCOMPARE(result.size(), QSize(784, 480));
        QCOMPARE(PixelAt(result, 0, 0), kBlack);
        QCOMPARE(PixelAt(result, 783, 479), kBlack);
        QCOMPARE(PixelAt(result, 72, 0), qRgb(250, 250, 250));
        QCOMPARE(PixelAt(result, 711, 479), qRgb(250, 250, 250));
    }

    // Reading (100, 100) also shows that the 32 x 24 overlay is stretched over the canvas, as that
    // point lies outside its own size.
    void theOverlayIsAGuideThatNeverReachesTheResult()
    {
        class frmDepthmapCreator *w = Open({}, SolidPicture(32, 24, qRgb(255, 255, 255)));
        QVERIFY(w->overlayBox->isEnabled() && !w->overlayBox->isChecked());
        QVERIFY(AllOf(w->pImage, kBlack));
        w->overlayBox->click();
        // One third of white over two thirds of black: (85 * 255 + 170 * 0) / 255 = 85.
        QCOMPARE(PixelAt(w->pImage, 100, 100), qRgb(85, 85, 85));
        w->overlayBox->click();
        QCOMPARE(PixelAt(w->pImage, 100, 100), kBlack);
        // Left switched on for the way out. With the box off, the check on the result would prove
        // nothing about the overlay.
        w->overlayBox->click();
        const Picture result = UseDepthmap(w);
        QVERIFY(AllOf(result, kBlack));
    }

    // The square button is down, but without a move myMouse still has ToolType 0 and no place to
    // stamp, so the press adds no object.
    void aClickBeforeAnyMoveStampsNothing()
    {
        class frmDepthmapCreator *w = Open();
        Click(w, 300, 200);
        QVERIFY(w->myDrawing.Objects().empty());
        QVERIFY(AllOf(w->pImage, kBlack));
    }

    void aSquareIsStampedWhereThePreviewIs()
    {
        class frmDepthmapCreator *w = Open();
        // The preview's top-left corner is at the mouse, and with the default size of 100 it
        // covers columns 300 to 399 and rows 200 to 299. The sample at (350, 250) is its centre.
        Move(w, 300, 200);
        QCOMPARE(PixelAt(w->pImage, 350, 250), qRgb(127, 127, 127));
        // Moves with the button held change nothing; the press goes where the preview is.
        Move(w, 10, 10, Qt::LeftButton);
        // Neither the drag to (10, 10) nor the press at (20, 20) may set the place. The stamp
        // takes the position that myMouse kept from the last move without a button.
        Click(w, 20, 20);
        QCOMPARE(w->myDrawing.Objects().size(), size_t(1));
        const cDMObject &square = w->myDrawing.Objects().front();
        QCOMPARE(square.ToolType, 1);
        QCOMPARE(square.ToolSize, 100);
        QCOMPARE(QPoint(square.X, square.Y), QPoint(300, 200));
        QCOMPARE(square.ToolColor, qRgb(127, 127, 127));
        // Moving away leaves the stamp and takes the preview along.
        Move(w, 0, 0);
        QCOMPARE(PixelAt(w->pImage, 350, 250), qRgb(127, 127, 127));
        QCOMPARE(PixelAt(w->pImage, 50, 50), qRgb(127, 127, 127));
        // Outside the preview, now on 0 to 99, and outside the stamp, so the preview has left no
        // trace on its way.
        QCOMPARE(PixelAt(w->pImage, 150, 150), kBlack);
        const Picture result = UseDepthmap(w);
        // Padding is on by default, which shifts drawing columns by 72 in the result. The second
        // sample lies where the preview was on screen and has to be black, since a preview is not
        // part of the drawing.
        QCOMPARE(PixelAt(result, 72 + 350, 250), qRgb(127, 127, 127));
        QCOMPARE(PixelAt(result, 72 + 50, 50), kBlack);
    }

    // Clicking a tool releases the one that was down and sets myMouse's ToolType at once, without
    // waiting for a move.
    void theToolButtonsActAsOneGroup()
    {
        class frmDepthmapCreator *w = Open();
        w->circleButton->click();
        QCOMPARE(DownTools(w), QStringLiteral("00100"));
        QCOMPARE(w->myMouse->ToolType, 2);
        w->triangleButton->click();
        QCOMPARE(DownTools(w), QStringLiteral("00010"));
        QCOMPARE(w->myMouse->ToolType, 3);
        w->pointerButton->click();
        QCOMPARE(DownTools(w), QStringLiteral("10000"));
        QCOMPARE(w->myMouse->ToolType, 0);
        // The pointer is tool 0, so the move shows no preview and the click stamps no object.
        Move(w, 100, 100);
        Click(w);
        QVERIFY(w->myDrawing.Objects().empty());
        QVERIFY(AllOf(w->pImage, kBlack));
    }

    // The group allows no button to be down, unlike an exclusive Qt button group. That state
    // behaves like the pointer: ToolType 0, no preview, no stamp.
    void aSecondClickOnTheToolInUseLeavesNoTool()
    {
        class frmDepthmapCreator *w = Open();
        w->squareButton->click();
        QCOMPARE(DownTools(w), QStringLiteral("00000"));
        QCOMPARE(w->myMouse->ToolType, 0);
        Move(w, 100, 100);
        QVERIFY(AllOf(w->pImage, kBlack));
        Click(w);
        QVERIFY(w->myDrawing.Objects().empty());
    }

    void theSlidersSetThePreviewAndTheNextStamp()
    {
        class frmDepthmapCreator *w = Open();
        Move(w, 100, 100);
        // Changes the preview without a further move. At size 10 it covers 100 to 109, so (105,
        // 105) is still inside while (150, 150), inside at size 100, is background again.
        w->toolSizeSlider->setValue(10);
        QCOMPARE(w->myMouse->ToolSize, 10);
        QCOMPARE(PixelAt(w->pImage, 105, 105), qRgb(127, 127, 127));
        QCOMPARE(PixelAt(w->pImage, 150, 150), kBlack);
        // The preview takes the swatch at once; the stamp takes the grey of the last move.
        w->toolColorSlider->setValue(240);
        QCOMPARE(w->ToolColor(), qRgb(240, 240, 240));
        QCOMPARE(PixelAt(w->pImage, 105, 105), qRgb(240, 240, 240));
        // myMouse copied the grey 127 at the move above, before the slider changed, and the stamp
        // is made from that copy. The next move copies 240.
        Click(w);
        QCOMPARE(w->myDrawing.Objects().back().ToolColor, qRgb(127, 127, 127));
        Move(w, 100, 100);
        Click(w);
        QCOMPARE(w->myDrawing.Objects().back().ToolColor, qRgb(240, 240, 240));
        // The ambient grey shows under "Solid Color" only.
        w->ambientSlider->setValue(60);
        QCOMPARE(PixelAt(w->pImage, 400, 400), qRgb(60, 60, 60));
        // No other depth map was loaded, so that background is black. The stamps are drawn over
        // either background and stay.
        w->backgroundMenu->setCurrentIndex(1);
        QCOMPARE(PixelAt(w->pImage, 400, 400), kBlack);
        QVERIFY(!w->ambientSlider->isEnabled());
        QCOMPARE(PixelAt(w->pImage, 105, 105), qRgb(240, 240, 240));
    }

    void theTextToolStampsOneTrimmedCaption()
    {
        class frmDepthmapCreator *w = Open();
        // Spaces at both ends are dropped, the one between the words is kept.
        ChooseText(w, QStringLiteral("  two words  "));
        QCOMPARE(w->myMouse->Caption, QStringLiteral("two words"));
        QCOMPARE(DownTools(w), QStringLiteral("00001"));
        QCOMPARE(w->myMouse->ToolType, 4);
        Move(w, 200, 300);
        Click(w);
        QCOMPARE(w->myDrawing.Objects().size(), size_t(1));
        QCOMPARE(w->myDrawing.Objects().front().Caption, QStringLiteral("two words"));
        QCOMPARE(w->myDrawing.Objects().front().ToolType, 4);
        // Stamping a caption puts the pointer button down, so a caption is normally placed once.
        // myMouse keeps the text tool until the next move, though, which is what the following
        // click shows.
        QCOMPARE(DownTools(w), QStringLiteral("10000"));
        // Without a move, the preview keeps the caption and a click stamps it again.
        Click(w);
        QCOMPARE(w->myDrawing.Objects().size(), size_t(2));
        // This move takes over the pointer from the buttons, so the click after it adds no third
        // object.
        Move(w, 400, 100);
        Click(w);
        QCOMPARE(w->myDrawing.Objects().size(), size_t(2));
    }

    // The square was in use and previewed before the dialog. Cancelling does not bring it back:
    // the pointer is put down, the caption stays empty, and the next move and click stamp no
    // object.
    void cancellingTheCaptionFallsBackToThePointer()
    {
        class frmDepthmapCreator *w = Open();
        Move(w, 100, 100);
        ChooseText(w, QStringLiteral("never"), false);
        QCOMPARE(w->myMouse->Caption, QString());
        QCOMPARE(DownTools(w), QStringLiteral("10000"));
        Move(w, 120, 120);
        Click(w);
        QVERIFY(w->myDrawing.Objects().empty());
    }

    void theMenusAreAlwaysEnabled()
    {
        class frmDepthmapCreator *w = Open();
        w->Event_EnableMenuItems();
        for (const char *name : {"mnuOpenDepthmap", "mnuSaveDepthMap", "mnuUseDepthmap", "mnuDepthMapHelp"})
            QVERIFY2(MenuItem(w, name)->isEnabled(), name);
        QCOMPARE(MenuItem(w, "mnuOpenDepthmap")->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
        QCOMPARE(MenuItem(w, "mnuSaveDepthMap")->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
        QCOMPARE(MenuItem(w, "mnuUseDepthmap")->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
        QCOMPARE(MenuItem(w, "mnuDepthMapHelp")->text(), QStringLiteral("Open Help in Browser"));
        // Queued first, so the scripted services take the address and `urls` counts one request.
        ui->expectOpenUrl();
        Choose(w, "mnuDepthMapHelp");
        QCOMPARE(ui->urls.size(), 1);
    }

    // Opening a picture switches to "Other Depthmap", replaces the background and keeps the
    // stamps. Padding is switched off beforehand, and the check after the open shows that it stays
    // off.
    void openDepthmapStretchesThePictureOverTheBackground()
    {
        class frmDepthmapCreator *w = Open();
        Move(w, 0, 0);
        Click(w);
        w->padBox->setChecked(false);
        // The picture is twice as wide as the canvas, so source column 640, where the colour
        // changes, lands on column 320. Columns 319 and 320 are therefore the last of the left
        // half and the first of the right.
        const Picture halves =
            PictureOf(1280, 480, [](int x, int) { return x < 640 ? qRgb(9, 9, 9) : qRgb(200, 0, 0); });
        ui->expectOpenFile(myDir.Png(QStringLiteral("Wide.png"), halves));
        Choose(w, "mnuOpenDepthmap");
        QVERIFY2(ui->log.last().contains(QStringLiteral("\"Select a Depthmap\"")), qPrintable(ui->log.last()));
        QCOMPARE(w->backgroundMenu->currentIndex(), 1);
        QVERIFY(!w->ambientSlider->isEnabled());
        QVERIFY(!w->padBox->isChecked());
        QCOMPARE(PixelAt(w->pImage, 319, 300), qRgb(9, 9, 9));
        QCOMPARE(PixelAt(w->pImage, 320, 300), qRgb(200, 0, 0));
        // The stamps stay on top.
        QCOMPARE(PixelAt(w->pImage, 50, 50), qRgb(127, 127, 127));
        // "Solid Color" and back: the opened picture is still there.
        w->backgroundMenu->setCurrentIndex(0);
        QCOMPARE(PixelAt(w->pImage, 320, 300), kBlack);
        w->backgroundMenu->setCurrentIndex(1);
        QCOMPARE(PixelAt(w->pImage, 320, 300), qRgb(200, 0, 0));
    }

    void theProbeAndTheDecodeOfAnOpenRunAwayFromTheWindowsThread()
    {
        class frmDepthmapCreator *w = Open();
        const QString file = GreyPng(myDir, QStringLiteral("grey.png"), 64, 40);
        // Created before the menu item is chosen, so that the recording covers the whole open. The
        // list is compared in full: a further step, or the two in another order, fails the test.
        OpenStepThreads steps;
        ui->expectOpenFile(file);
        Choose(w, "mnuOpenDepthmap");
        // The drawing takes the picture as decoded: it is drawn over the background, not converted.
        QCOMPARE(steps.Take(), (QStringList{QStringLiteral("probe"), QStringLiteral("decode")}));
        QCOMPARE(w->backgroundMenu->currentIndex(), 1);
    }

    void openDepthmapThatFailsOrIsCancelledChangesNothing()
    {
        class frmDepthmapCreator *w = Open();
        // The name ends in .png but the content is plain text, so the open fails at reading the
        // picture and not at finding the file.
        const QString text = myDir.filePath(QStringLiteral("note.png"));
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        // Closing writes the buffered bytes out, so the open below reads the full content.
        file.close();
        ui->expectOpenFile(text);
        ui->expectMessage();
        Choose(w, "mnuOpenDepthmap");
        QCOMPARE(ui->messages, QStringList{QStringLiteral("2|Error opening picture.")});
        QCOMPARE(w->backgroundMenu->currentIndex(), 0);
        // An empty path stands for a cancelled file dialog. No message is queued for it, as
        // cancelling is not an error.
        ui->expectOpenFile(QString());
        Choose(w, "mnuOpenDepthmap");
        QCOMPARE(w->backgroundMenu->currentIndex(), 0);
        QVERIFY(AllOf(w->pImage, kBlack));
    }

    void openDepthmapOfTheLargestSizeAsksFirstAndCancelChangesNothing()
    {
        class frmDepthmapCreator *w = Open();
        const QString file = myDir.File(QStringLiteral("largest.jpg"), FlatGreyArithmeticJpeg(false));
        ui->expectOpenFile(file);
        // The question about the large picture follows the file dialog, so its answer is queued
        // after the file name. Both have to be in place before Choose(), which works through them
        // in one call.
        const QString expected = ExpectDeclinedOpen(ui, QStringLiteral("largest.jpg"));
        Choose(w, "mnuOpenDepthmap");
        QVERIFY2(OnlyExchangeBesidesDialogs(*ui, expected), qPrintable(ui->report()));
        QCOMPARE(w->backgroundMenu->currentIndex(), 0);
        QVERIFY(AllOf(w->pImage, kBlack));
    }

    void saveDepthmapTellsARefusedFileOnce_data() { AddRefusedSaveRows(); }

    void saveDepthmapTellsARefusedFileOnce()
    {
        QFETCH(QString, saveTo);
        QFETCH(bool, diskFull);
        class frmDepthmapCreator *w = Open();
        const QString target = myDir.filePath(saveTo);
        // In the disk-full case a file already exists at the target, so that the test can show a
        // failed save keeps its old content.
        if (diskFull)
            WriteEarlierFile(target);
        // Taken after the earlier file is written and before the save. The same listing afterwards
        // means that the failed save left neither a new file nor a partial one.
        const QStringList before = FolderEntries(myDir.path());
        RunRefusedSave(ui, target, diskFull, [&] { Choose(w, "mnuSaveDepthMap"); });
        QVERIFY2(ui->done(), qPrintable(ui->report())); // the error report would be an unexpected dialog
        QCOMPARE(ui->messages, QStringList{RefusedSaveMessage(target, diskFull)});
        QCOMPARE(FolderEntries(myDir.path()), before);
        if (diskFull)
            QVERIFY(EarlierFileKept(target));
        // A refused save does not close the window, so the drawing is still there to be saved
        // elsewhere.
        QVERIFY(w->isVisible());
    }

    // The saved file holds the background and the stamps. It is 640 x 480 although padding is
    // checked by default, since the padding belongs to handing the drawing back and not to saving
    // it.
    void saveDepthmapWritesTheCleanDrawing()
    {
        class frmDepthmapCreator *w = Open({}, SolidPicture(8, 6, qRgb(255, 255, 255)));
        w->ambientSlider->setValue(30);
        // The stamp covers 10 to 109 in both directions, which includes the sample at (50, 50).
        // The second move puts the preview on 400 to 499 by 300 to 399, which includes (450, 350).
        Move(w, 10, 10);
        Click(w);
        Move(w, 400, 300);
        w->overlayBox->click();
        const QString path = myDir.filePath(QStringLiteral("Saved.png"));
        ui->expectSaveFile(path);
        Choose(w, "mnuSaveDepthMap");
        QVERIFY2(ui->log.last().contains(QStringLiteral("New Depthmap")), qPrintable(ui->log.last()));
        const Picture saved = LoadPicture(path);
        QCOMPARE(saved.size(), QSize(640, 480));
        QCOMPARE(PixelAt(saved, 50, 50), qRgb(127, 127, 127));
        // Neither the preview at (400, 300) nor the overlay.
        QCOMPARE(PixelAt(saved, 450, 350), qRgb(30, 30, 30));
        QCOMPARE(PixelAt(saved, 300, 5), qRgb(30, 30, 30));
        // The screen still shows both.
        QVERIFY(PixelAt(w->pImage, 300, 5) != qRgb(30, 30, 30));
    }

    void everyWayOutHandsTheDrawingBack_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("button") << "button";
        QTest::newRow("menu item") << "menu";
        QTest::newRow("window manager") << "close";
    }

    // Closing the window counts as leaving with the drawing, not as discarding it, so the three
    // ways must give the same picture. The row's text picks the branch in the lambda, and anything
    // but "button" or "menu" closes the window.
    void everyWayOutHandsTheDrawingBack()
    {
        QFETCH(QString, how);
        class frmDepthmapCreator *w = Open();
        Move(w, 0, 0);
        Click(w);
        const std::optional<Picture> drawing = HandedBackBy(w, [w, how] {
            if (how == QLatin1String("button"))
                w->useDepthmapButton->click();
            else if (how == QLatin1String("menu"))
                Choose(w, "mnuUseDepthmap");
            else
                w->close();
        });
        QVERIFY(drawing.has_value());
        QCOMPARE(drawing->size(), QSize(784, 480));
        // The square stamped at (0, 0) starts at column 72 of the padded result, so its centre is
        // at 72 + 50.
        QCOMPARE(PixelAt(*drawing, 72 + 50, 50), qRgb(127, 127, 127));
        QVERIFY(!frmDepthmapCreatorIfOpen());
        // The next creator starts from an empty drawing.
        class frmDepthmapCreator *next = Open();
        QVERIFY(next->myDrawing.Objects().empty());
        QVERIFY(AllOf(next->pImage, kBlack));
    }

    void showModalReturnsOnceTheCreatorHasClosed()
    {
        bool seen = false;
        // Queued before ShowModal() is called, because that call blocks. The timer fires inside
        // its event loop and clicks the button that ends it; without that the test would hang.
        QTimer::singleShot(0, [&] {
            class frmDepthmapCreator *open = frmDepthmapCreatorIfOpen();
            // Kept in a variable and checked after the call, as a QVERIFY in here would return
            // from the lambda and not from the test.
            seen = open && open->isVisible() && open->windowModality() == Qt::ApplicationModal;
            if (open)
                open->useDepthmapButton->click();
        });
        const std::optional<Picture> drawing = frmDepthmapCreator({}, {})->ShowModal();
        QVERIFY(seen);
        QVERIFY(!frmDepthmapCreatorIfOpen());
        QVERIFY(drawing.has_value());
        QCOMPARE(drawing->size(), QSize(784, 480));
    }

    // The window is deleted while ShowModal() is still waiting on it. The call has to notice this,
    // return, and give an unset optional, since no drawing was handed back.
    void showModalGivesNothingWhenTheCreatorGoesWithoutClosing()
    {
        QTimer::singleShot(0, [] { delete frmDepthmapCreatorIfOpen(); });
        const std::optional<Picture> drawing = frmDepthmapCreator({}, {})->ShowModal();
        QVERIFY(!drawing);
        QVERIFY(!frmDepthmapCreatorIfOpen());
    }
};

// The include after this line brings in the meta-object code for the Q_OBJECT class above. It is
// needed because the class is declared in a .cpp file, and without it the program does not link.
QUENDREL_TEST_MAIN(DepthmapCreatorTest)
#include "depthmap_creator_qtest.moc"
