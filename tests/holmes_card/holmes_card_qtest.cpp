/*
 * Drives the card maker's window and its dialogs from outside and checks the pictures, titles,
 * names, flags and printed output that result. A test first queues the answers the user would give
 * on the scripted services in ui, then triggers the command that asks for them, so an expectation
 * has to stand before its action. Most tests start from an empty window or from PairWindow, which
 * goes through the same menu commands as a user. Window and launcher counter are shared state,
 * which init and cleanup bring back to a known start around each test.
 */
#include "support/OpenStepThreads.h"
#include "support/OversizedPictures.h"
#include "support/PixelFixtures.h"
#include "support/ScriptedUiServices.h"
#include "support/ScriptedUiTest.h"
#include "support/TestEnvironment.h"
#include "support/WindowTestSupport.h"

#include "app/Module1.h"
#include "app_ui/MenuBarBuilder.h"
#include "app_ui/WorkWindow.h"
#include "holmes_card/CardCanvas.h"
#include "holmes_card/frmAlignment.h"
#include "holmes_card/frmHolmesCard.h"
#include "holmes_card/frmHolmesCardOffset.h"
#include "picture/PrinterSetup.h"
#include "picture_files/PictureFileIO.h"
#include "picture_ui/PrintTarget.h"
#include "picture_ui/frmDualPictureCrop.h"
#include "picture_ui/frmViewFullScreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

/// A check inside a scripted dialog, which cannot return from the test: reported after the dialog.
#define DIALOG_CHECK(condition)                                                                                        \
    if (!(condition))                                                                                                  \
    dialogFailures << QStringLiteral(#condition)

/// The card maker driven as a user would: menus, clicks on the picture areas, drops, the close box.
class HolmesCardTest : public ScriptedUiTest
{
    Q_OBJECT

private:
    // Holds the files the tests write, so that names such as L.png can be used again by the next
    // test.
    TestFolder myDir;
    // Counts the calls of the after-close callback set in init, which shows whether a window
    // really closed or refused to.
    int launcherShown = 0;
    QStringList dialogFailures;

    QString Png(const QString &name, int width, int height, QRgb colour = qRgb(200, 40, 40))
    {
        return myDir.Png(name, SolidPicture(width, height, colour));
    }

    // Qt keeps the "[*]" placeholder of the modified mark in windowTitle(); it is removed here so
    // that titles compare the same whether or not the card is changed.
    static QString Title(const QWidget *w) { return w->windowTitle().remove(QStringLiteral("[*]")); }

    /// A window with a composed card of two pictures.
    class frmHolmesCard *PairWindow(int width = 1000, int height = 750)
    {
        // The function frmHolmesCard hides the class of the same name, so the type needs the word
        // class in front wherever a variable is declared.
        class frmHolmesCard *w = frmHolmesCard();
        // Each answer is queued just before the command that uses it. After the second picture the
        // card is composed and isDirty is set, so a test that wants to see a later change has to
        // clear the flag itself.
        ui->expectOpenFile(Png(QStringLiteral("L.png"), width, height, qRgb(200, 30, 30)));
        Choose(w, "mnuOpenLeftPicture");
        ui->expectOpenFile(Png(QStringLiteral("R.png"), width, height, qRgb(30, 40, 220)));
        Choose(w, "mnuOpenRightPicture");
        return w;
    }

    static void CloseCardMaker()
    {
        // Clearing isDirty first keeps close() from asking about unsaved changes, a question for
        // which no answer would be queued.
        if (class frmHolmesCard *w = frmHolmesCardIfOpen()) {
            w->isDirty = false;
            w->close();
        }
        // A window deleted through deleteLater() would otherwise live until the event loop runs.
        // Delivering the deferred deletes now lets the next frmHolmesCard() start with a new
        // window, which the loop in aPrintedCardHasItsPhysicalSize also depends on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    // Qt Test runs this before each test function and, for functions with a _data slot, before
    // each row. The base class comes first because it prepares the scripted services.
    void init()
    {
        ScriptedUiTest::init();
        launcherShown = 0;
        dialogFailures.clear();
        WorkWindow::SetAfterClose([this] { ++launcherShown; });
    }

    void cleanup()
    {
        ScriptedUiTest::cleanup();
        if (class frmViewFullScreen *viewer = frmViewFullScreenIfOpen())
            viewer->close();
        CloseCardMaker();
        // This check comes last because QVERIFY2 returns from the function when it fails; placed
        // earlier, it would leave the windows open for the next test.
        QVERIFY2(dialogFailures.isEmpty(), qPrintable(dialogFailures.join(QStringLiteral("; "))));
    }

    void aNewWindowIsEmptyWithTheDefaultLayoutAndItsButtonsOff()
    {
        class frmHolmesCard *w = frmHolmesCard();
        QCOMPARE(Title(w), QStringLiteral("Holmes Card"));
        QCOMPARE(w->centralWidget()->size(), QSize(784, 596));
        QCOMPARE(w->DefaultName, QStringLiteral("New Holmes Card"));
        QCOMPARE(w->cardLayout.CardWidth, 432);
        QVERIFY(w->pImage.isNull());
        QVERIFY(!w->isDirty);
        QCOMPARE(w->layoutMenu->currentIndex(), 0);
        QCOMPARE(w->layoutMenu->itemText(1), QStringLiteral("Custom Layout"));
        // The fullscreen button waits for a card, the offset and alignment buttons for their boxes
        // and the layout button for the custom layout, so a new window has all four off.
        for (QPushButton *button : {w->fullScreenButton, w->offsetButton, w->alignmentButton, w->layoutButton})
            QVERIFY2(!button->isEnabled(), qPrintable(button->text()));
        QVERIFY(!w->offsetBox->isChecked());
        QVERIFY(!w->alignmentBox->isChecked());
        QCOMPARE(w->cardCanvas->geometry(), QRect(362, 183, 400, 300));
        QVERIFY(w->leftPictureCanvas->acceptDrops());
        QVERIFY(w->rightPictureCanvas->acceptDrops());
        QVERIFY(!w->cardCanvas->acceptDrops());

        // The menu items take their state from this call, so the test makes it before reading
        // isEnabled(), here and again after each change of state.
        w->Event_EnableMenuItems();
        for (const char *off : {"FileSavePicture", "mnuPrint", "mnuCrop", "mnuCropWithAlignment", "mnuHolmesRotate90CW",
                                "mnuHolmesRotateRight90CW"})
            QVERIFY2(!MenuItem(w, off)->isEnabled(), off);
        for (const char *on : {"mnuOpenLeftPicture", "mnuOpenRightPicture", "mnuOpenDualImage", "mnuOpenMPO",
                               "mnuPageSetup", "mnuDualImageClose", "mnuDIHelp"})
            QVERIFY2(MenuItem(w, on)->isEnabled(), on);
        QCOMPARE(MenuItem(w, "FileSavePicture")->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
        QCOMPARE(MenuItem(w, "mnuHolmesRotateRight90CW")->text(), QStringLiteral("Rotate Right Picture 90 CW"));

        // A click on the empty preview does nothing.
        QTest::mouseClick(w->cardCanvas, Qt::LeftButton);
        QVERIFY(!frmViewFullScreenIfOpen());
    }

    void cleanDefaultNameKeepsTheNameUpToItsFirstDot()
    {
        // The name is cut at the first dot and not at the extension, so "pair.left.jpg" gives
        // "pair". A name that starts with a dot gives an empty string, a case the MPO test below
        // follows into the window.
        const std::pair<const char *, const char *> cases[] = {
            {"pair.mpo", "pair"}, {"pair.left.jpg", "pair"}, {"pair", "pair"}, {".mpo", ""}, {"trip.day1.jpg", "trip"}};
        for (const auto &[name, clean] : cases)
            QCOMPARE(frmHolmesCard::CleanDefaultName(QLatin1String(name)), QLatin1String(clean));
    }

    void twoPicturesThroughTheDialogsComposeTheCard()
    {
        class frmHolmesCard *w = frmHolmesCard();
        // The extra dot in the file name shows that the title carries the full name, while
        // DefaultName stays at the general proposal for cards made of single pictures.
        ui->expectOpenFile(Png(QStringLiteral("left.one.png"), 1000, 750, qRgb(200, 30, 30)));
        QTest::mouseClick(w->leftPictureCanvas, Qt::LeftButton);
        QCOMPARE(Title(w), QStringLiteral("Holmes Card - left.one.png"));
        QVERIFY(w->pImage.isNull()); // one picture: nothing composed
        QVERIFY(!w->isDirty);
        ui->expectOpenFile(Png(QStringLiteral("right.png"), 1000, 750, qRgb(30, 40, 220)));
        QTest::mouseClick(w->rightPictureCanvas, Qt::LeftButton);
        QCOMPARE(w->pImage.size(), QSize(432, 288));
        // The mask sets the alpha byte to 255, which is what qRgb yields, so the comparison looks
        // at the colour alone. The three points lie near the left picture's upper left corner,
        // near the right picture's lower right corner and on the background between them.
        QCOMPARE(PixelAt(w->pImage, 13, 29) | 0xFF000000, qRgb(200, 30, 30));
        QCOMPARE(PixelAt(w->pImage, 418, 258) | 0xFF000000, qRgb(30, 40, 220));
        QCOMPARE(PixelAt(w->pImage, 215, 100) | 0xFF000000, qRgb(0xAF, 0xAF, 0x80));
        QVERIFY(w->isDirty);
        QVERIFY(w->isWindowModified());
        QVERIFY(w->fullScreenButton->isEnabled());
        QCOMPARE(w->DefaultName, QStringLiteral("New Holmes Card"));
        w->Event_EnableMenuItems();
        for (const char *on : {"FileSavePicture", "mnuPrint", "mnuCrop", "mnuHolmesRotate90CW"})
            QVERIFY2(MenuItem(w, on)->isEnabled(), on);
        // Cropping with alignment needs the alignment box checked as well as a card, so the item
        // stays off here and comes on once the box is set.
        QVERIFY(!MenuItem(w, "mnuCropWithAlignment")->isEnabled());
        w->alignmentBox->setChecked(true);
        w->Event_EnableMenuItems();
        QVERIFY(MenuItem(w, "mnuCropWithAlignment")->isEnabled());
        QVERIFY(w->alignmentButton->isEnabled());

        // The preview shows the default card at 389 x 259, centred on white, framed in black.
        const QImage preview = w->cardCanvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(preview.pixel(0, 0), qRgb(0, 0, 0));
        // On the 400 x 300 canvas the card starts at about (5, 20), from (400 - 389) / 2 and (300
        // - 259) / 2. The point (5, 5) is therefore above the card and white, while (200, 150)
        // falls on the strip between the two pictures.
        QCOMPARE(preview.pixel(5, 5), qRgb(255, 255, 255));
        QCOMPARE(preview.pixel(200, 150), qRgb(0xAF, 0xAF, 0x80));

        // A click on the preview shows the card full screen, as a copy.
        QTest::mouseClick(w->cardCanvas, Qt::LeftButton);
        QVERIFY(frmViewFullScreenIfOpen());
        QCOMPARE(Module1::pFullScreen, w->pImage);
    }

    void aFileThatDoesNotDecodeEmptiesItsSideAndKeepsTheCard()
    {
        class frmHolmesCard *w = PairWindow();
        const Picture card = w->pImage;
        // PairWindow leaves the flag set. Cleared here, it shows at the end that a failed open
        // neither composes nor marks the card as changed.
        w->isDirty = false;
        ui->expectOpenFile(myDir.TextFile(QStringLiteral("broken.jpg")));
        ui->expectMessage();
        Choose(w, "mnuOpenLeftPicture");
        QCOMPARE(ui->messages.last(), QStringLiteral("2|Error opening picture."));
        // The side is emptied and the title takes the new file's name even though decoding failed;
        // the composed card alone stays as it was.
        QVERIFY(w->pLeft.isNull());
        QCOMPARE(Title(w), QStringLiteral("Holmes Card - broken.jpg"));
        QCOMPARE(w->pImage, card);
        QVERIFY(!w->isDirty);
    }

    void aSideBySidePictureIsSplitIntoThePair()
    {
        class frmHolmesCard *w = frmHolmesCard();
        // An odd width leaves one column over: 641 / 2 = 320, the left half takes columns 0 to
        // 319, column 320 is dropped and the right half takes 321 to 640. The picture's colours
        // encode their coordinates, so the pixel checks show which source column ended up where.
        const Picture whole = CoordinatePicture(641, 480);
        ui->expectOpenFile(myDir.Png(QStringLiteral("trip.day1.png"), whole));
        Choose(w, "mnuOpenDualImage");
        QCOMPARE(w->pLeft.size(), QSize(320, 480));
        QCOMPARE(w->pRight.size(), QSize(320, 480));
        QCOMPARE(PixelAt(w->pLeft, 319, 5) | 0xFF000000, CoordinateColour(319, 5));
        QCOMPARE(PixelAt(w->pRight, 0, 5) | 0xFF000000, CoordinateColour(321, 5));
        QCOMPARE(PixelAt(w->pRight, 319, 479) | 0xFF000000, CoordinateColour(640, 479));
        // The proposed name comes from the file, cut at its first dot, because one file made the
        // whole pair.
        QCOMPARE(w->DefaultName, QStringLiteral("trip"));
        QCOMPARE(Title(w), QStringLiteral("Holmes Card - trip.day1.png"));
        QCOMPARE(w->pImage.size(), QSize(432, 288));

        // Too thin to split, or not a picture: nothing changes but the message.
        const Picture left = w->pLeft;
        // A width of 1 would give halves of width 0. In contrast to a failed open of a single
        // side, a failed split leaves the pictures, the name and the title untouched.
        for (const QString &file : {Png(QStringLiteral("thin.png"), 1, 40), myDir.TextFile(QStringLiteral("x.png"))}) {
            ui->expectOpenFile(file);
            ui->expectMessage();
            Choose(w, "mnuOpenDualImage");
            QCOMPARE(ui->messages.last(), QStringLiteral("2|Error opening picture."));
            QCOMPARE(w->pLeft, left);
            QCOMPARE(w->DefaultName, QStringLiteral("trip"));
            QCOMPARE(Title(w), QStringLiteral("Holmes Card - trip.day1.png"));
        }

        // Opening one picture afterwards proposes the new card's name again.
        ui->expectOpenFile(Png(QStringLiteral("one.png"), 50, 50));
        Choose(w, "mnuOpenRightPicture");
        QCOMPARE(w->DefaultName, QStringLiteral("New Holmes Card"));
    }

    void anMpoFileFillsBothSidesWhicheverCommandBringsIt()
    {
        QUENDREL_QSKIP_WITHOUT_TEST_DATA("mpo/sugarshack.mpo", "mpo/frame_size.mpo");
        class frmHolmesCard *w = frmHolmesCard();
        ui->expectOpenFile(TestDataPath(QStringLiteral("mpo/sugarshack.mpo")));
        // The file is opened through the command for the right side, yet both sides are filled,
        // the title and name follow the file, and the card is composed at once.
        Choose(w, "mnuOpenRightPicture");
        QCOMPARE(w->pLeft.size(), QSize(640, 480));
        QCOMPARE(w->pRight.size(), QSize(640, 480));
        QCOMPARE(w->DefaultName, QStringLiteral("sugarshack"));
        QCOMPARE(Title(w), QStringLiteral("Holmes Card - sugarshack.mpo"));
        QCOMPARE(w->pImage.size(), QSize(432, 288));

        // A second view larger than the first is cut to the first one's size.
        ui->expectOpenFile(TestDataPath(QStringLiteral("mpo/frame_size.mpo")));
        Choose(w, "mnuOpenMPO");
        QCOMPARE(w->pLeft.size(), QSize(56, 70));
        QCOMPARE(w->pRight.size(), QSize(56, 70));
        QCOMPARE(w->DefaultName, QStringLiteral("frame_size"));

        // A file named only ".mpo" keeps a name the save dialog can propose.
        const QString bare = myDir.filePath(QStringLiteral(".mpo"));
        QVERIFY(QFile::copy(TestDataPath(QStringLiteral("mpo/sugarshack.mpo")), bare));
        ui->expectOpenFile(bare);
        Choose(w, "mnuOpenMPO");
        QCOMPARE(w->DefaultName, QStringLiteral("New Holmes Card"));
    }

    void aDroppedPictureIsShownButNotComposed()
    {
        class frmHolmesCard *w = PairWindow();
        const Picture card = w->pImage;
        const QString title = w->windowTitle();
        const QString jpeg = myDir.filePath(QStringLiteral("drop.jpg"));
        // Only the size is compared afterwards, so the small colour changes of JPEG compression do
        // not matter.
        WritePictureFile(SolidPicture(64, 48, qRgb(10, 200, 10)), jpeg, "JPEG", 100);
        // A drop on one side replaces that picture alone. The card, the title and the proposed
        // name stay as they were, unlike after an open from the menu.
        w->OnLeftCanvasDrop(jpeg);
        QCOMPARE(w->pLeft.size(), QSize(64, 48));
        QCOMPARE(w->pImage, card);
        QCOMPARE(w->windowTitle(), title);
        QCOMPARE(w->DefaultName, QStringLiteral("New Holmes Card"));

        ui->expectMessage();
        // An empty path is reported but leaves the side's picture in place, whereas a named file
        // that cannot be decoded empties the side, as the next step shows.
        w->OnRightCanvasDrop(QString());
        QCOMPARE(ui->messages.last(), QStringLiteral("2|Error opening picture."));
        QCOMPARE(w->pRight.size(), QSize(1000, 750));

        // A PICT file, which no reader here decodes, empties its side like any file that does not decode.
        ui->expectMessage();
        w->OnRightCanvasDrop(myDir.TextFile(QStringLiteral("old.pict")));
        QVERIFY(w->pRight.isNull());

        // A dropped MPO file names the window and composes.
        QUENDREL_QSKIP_WITHOUT_TEST_DATA("mpo/sugarshack.mpo");
        w->OnRightCanvasDrop(TestDataPath(QStringLiteral("mpo/sugarshack.mpo")));
        QCOMPARE(Title(w), QStringLiteral("Holmes Card - sugarshack.mpo"));
        QCOMPARE(w->pLeft.size(), QSize(640, 480));
        QVERIFY(w->pImage != card);
    }

    // Qt Test calls the slot with the suffix _data first and then runs the test once for each row
    // it added. The rows and the check come from the shared support code, and this class supplies
    // its window and folder.
    void everyStepOfAnOpenRunsAwayFromTheWindowsThread_data() { AddStereoPairStepRows(); }

    void everyStepOfAnOpenRunsAwayFromTheWindowsThread() { CheckOpenStepThreads(ui, frmHolmesCard(), myDir); }

    void anOversizedPictureAsksFirstAndCancelLeavesTheWindowAsItWas_data() { AddOversizedOpenRows(true); }

    void anOversizedPictureAsksFirstAndCancelLeavesTheWindowAsItWas()
    {
        QFETCH(QString, way);
        QFETCH(bool, mpo);
        QFETCH(bool, empty);
        // The rows cover both an empty window and one that holds a pair, since declining has to
        // preserve either state.
        class frmHolmesCard *w = empty ? frmHolmesCard() : PairWindow(64, 48);
        const QString title = Title(w);
        // The keys identify the picture data and not just its look: a picture loaded again with
        // the same pixels would get a new key and fail the comparison, which a test of size or
        // colours would let pass.
        const qint64 left = w->pLeft.cacheKey();
        const qint64 right = w->pRight.cacheKey();
        const qint64 card = w->pImage.cacheKey();
        const QString name = w->DefaultName;
        DeclineOversizedOpen(ui, w, myDir, way, mpo);
        QCOMPARE(Title(w), title);
        QCOMPARE(w->pLeft.cacheKey(), left);
        QCOMPARE(w->pRight.cacheKey(), right);
        QCOMPARE(w->pImage.cacheKey(), card);
        QCOMPARE(w->DefaultName, name);
    }

    void aDamagedMpoFileSaysSoOnce_data() { AddDamagedMpoRows(myDir); }

    void aDamagedMpoFileSaysSoOnce()
    {
        QFETCH(QString, damaged);
        QFETCH(QString, way);
        QFETCH(bool, sideHoldsPicture);
        class frmHolmesCard *w = frmHolmesCard();
        // Some rows start with a picture already on the left side, so that the damaged file meets
        // both an occupied and an empty window.
        if (sideHoldsPicture) {
            ui->expectOpenFile(Png(QStringLiteral("L.png"), 40, 30));
            Choose(w, "mnuOpenLeftPicture");
        }
        OpenDamagedMpo(ui, w, damaged, way);
    }

    void dropsAcceptTheNamedKindsOnly()
    {
        const QStringList kinds{QStringLiteral("PICT"), QStringLiteral("JPEG"), QStringLiteral("GIF"),
                                QStringLiteral("BMP"), QStringLiteral("MPO")};
        // Letter case is ignored, and PICT covers both .pict and .pct. The last extension decides,
        // so "a.mpo.txt" is refused, as is a name without an extension.
        for (const char *yes : {"a.jpg", "a.JPEG", "a.gif", "a.bmp", "a.Mpo", "a.pict", "a.pct"})
            QVERIFY2(CardCanvas::DropKindAccepts(kinds, QLatin1String(yes)), yes);
        for (const char *no : {"a.png", "a.tif", "a.jps", "a.mpo.txt", "a"})
            QVERIFY2(!CardCanvas::DropKindAccepts(kinds, QLatin1String(no)), no);
    }

    void theOptionsComposeAndTheDefaultLayoutStartsFresh()
    {
        class frmHolmesCard *w = PairWindow();
        w->layoutMenu->setCurrentIndex(1);
        QVERIFY(w->layoutButton->isEnabled()); // "Layout" opens the editor under "Custom Layout" only
        // Writing to cardLayout composes nothing by itself. The new size appears in the card only
        // when the offset box is checked below, because that change composes.
        w->cardLayout.CardWidth = 900;
        w->cardLayout.CardHeight = 600;
        w->offsetBox->setChecked(true);
        QCOMPARE(w->pImage.size(), QSize(900, 600));
        QVERIFY(w->offsetButton->isEnabled());
        w->layoutMenu->setCurrentIndex(0);
        QVERIFY(!w->layoutButton->isEnabled());
        QCOMPARE(w->pImage.size(), QSize(432, 288));
        // Choosing the default layout has put the default values back, so the custom layout now
        // starts from 432 x 288 and the 900 x 600 entered before is gone.
        w->layoutMenu->setCurrentIndex(1);
        QCOMPARE(w->pImage.size(), QSize(432, 288));
    }

    void aLayoutNoCardCanHaveGoesToTheErrorReportAndKeepsTheCard()
    {
        class frmHolmesCard *w = PairWindow();
        const Picture card = w->pImage;
        w->isDirty = false;
        w->setWindowModified(false);
        // A change of the layout menu composes and would set isDirty again. With its signals
        // blocked, the flags cleared above stay clear, and the checks below speak for Convert()
        // alone.
        w->layoutMenu->blockSignals(true);
        w->layoutMenu->setCurrentIndex(1);
        w->layoutMenu->blockSignals(false);
        // A width of 0 and one of 40000 are refused at either end. Each attempt has to bring up
        // one modal report, and the card and the flag must come through unchanged.
        for (const qint64 width : {qint64(0), qint64(40000)}) {
            w->cardLayout.CardWidth = width;
            ui->expectModal([](QDialog &) { return int(QDialog::Accepted); });
            w->Convert();
            QCOMPARE(w->pImage, card);
            QVERIFY(!w->isDirty);
        }
        // The width goes back to a valid value first, so the negative divider is the one thing
        // left to be refused.
        w->cardLayout.CardWidth = 432;
        w->cardLayout.DividerWidth = -1;
        ui->expectModal([](QDialog &) { return int(QDialog::Accepted); });
        w->Convert();
        QCOMPARE(w->pImage, card);
        QVERIFY(!w->isWindowModified());
    }

    void theOffsetDialogChoosesThePercentsOnReducedPreviews()
    {
        class frmHolmesCard *w = PairWindow();
        w->offsetBox->setChecked(true);
        w->xOffset = 50;
        // The 1000 x 750 pictures are reduced to 306 x 226 for a box of 198 x 230. That gives the
        // horizontal slider 306 - 198 = 108 positions, with 50 percent at 54. The vertical maximum
        // is 226 - 230 = -4, so there is nothing to slide and that slider is off.
        ui->expectModal([this](QDialog &dialog) {
            auto &offset = static_cast<frmHolmesCardOffset &>(dialog);
            DIALOG_CHECK(offset.windowTitle() == QStringLiteral("Holmes Card Offset"));
            DIALOG_CHECK(offset.leftBoxCanvas->size() == QSize(198, 230));
            DIALOG_CHECK(offset.leftPreview().size() == QSize(306, 226));
            DIALOG_CHECK(offset.rightPreview().size() == QSize(306, 226));
            DIALOG_CHECK(offset.xOffsetSlider->minimum() == 0);
            DIALOG_CHECK(offset.xOffsetSlider->maximum() == 108);
            DIALOG_CHECK(offset.xOffsetSlider->value() == 54);
            DIALOG_CHECK(offset.xOffsetSlider->isEnabled());
            DIALOG_CHECK(!offset.yOffsetSlider->isEnabled());
            DIALOG_CHECK(offset.yOffsetSlider->maximum() == -4);
            offset.setAndCloseButton->click();
            return int(QDialog::Accepted);
        });
        w->offsetButton->click();
        // The untouched position goes back through the same arithmetic: 54 of 108 is 50 percent
        // again, and the slider without room yields 0.
        QCOMPARE(w->xOffset, 50);
        QCOMPARE(w->yOffset, 0);

        // "Cancel" after moving the slider changes nothing, yet composes again.
        w->isDirty = false;
        ui->expectModal([](QDialog &dialog) {
            auto &offset = static_cast<frmHolmesCardOffset &>(dialog);
            offset.xOffsetSlider->setValue(100);
            offset.cancelButton->click();
            return int(QDialog::Rejected);
        });
        w->offsetButton->click();
        QCOMPARE(w->xOffset, 50);
        QVERIFY(w->isDirty);

        // The boxes are the window's own layout's: a custom box of 99 x 115 needs no reduction.
        w->layoutMenu->setCurrentIndex(1);
        // These fields are set after the change of layout because choosing a layout may replace
        // them. The dialog reads them when it opens, without a new composition in between.
        w->cardLayout.PictureWidth = 99;
        w->cardLayout.PictureHeight = 115;
        ui->expectModal([this](QDialog &dialog) {
            auto &offset = static_cast<frmHolmesCardOffset &>(dialog);
            DIALOG_CHECK(offset.leftBoxCanvas->size() == QSize(99, 115));
            DIALOG_CHECK(offset.rightBoxCanvas->size() == QSize(99, 115));
            offset.cancelButton->click();
            return int(QDialog::Rejected);
        });
        w->offsetButton->click();
        QCOMPARE(w->xOffset, 50);
    }

    void anOffsetComesBackNoHigherThanItWent()
    {
        // 201 x 230 needs no reduction against the 198 x 230 canvas: a slider maximum of 3.
        class frmHolmesCard *w = PairWindow(201, 230);
        w->offsetBox->setChecked(true);
        w->xOffset = 50;
        w->yOffset = 50;
        // Half of 3 is 1.5 and truncates to position 1, and 1 of 3 comes back as 33 percent. The
        // height equals the box, so the vertical maximum is 0 and the 50 set above comes back as
        // 0.
        ui->expectModal([this](QDialog &dialog) {
            auto &offset = static_cast<frmHolmesCardOffset &>(dialog);
            DIALOG_CHECK(offset.xOffsetSlider->maximum() == 3);
            DIALOG_CHECK(offset.xOffsetSlider->value() == 1);
            DIALOG_CHECK(!offset.yOffsetSlider->isEnabled());
            offset.setAndCloseButton->click();
            return int(QDialog::Accepted);
        });
        w->offsetButton->click();
        QCOMPARE(w->xOffset, 33);
        QCOMPARE(w->yOffset, 0);
    }

    void theOffsetAndAlignmentButtonsNeedBothPictures()
    {
        class frmHolmesCard *w = frmHolmesCard();
        ui->expectOpenFile(Png(QStringLiteral("L.png"), 40, 30));
        Choose(w, "mnuOpenLeftPicture");
        ui->expectMsgBox();
        // The handlers are called directly because both buttons are off while their boxes are
        // unchecked, and a click on a disabled button does nothing.
        w->OnOffsetClicked();
        ui->expectMsgBox();
        w->OnAlignmentClicked();
        ui->expectMsgBox();
        w->mCrop();
        QVERIFY(ui->log.join(QLatin1Char('\n'))
                    .contains(QStringLiteral("Please select images before setting the offset.")));
        QVERIFY(ui->log.join(QLatin1Char('\n')).contains(QStringLiteral("Please select images before cropping.")));
    }

    void theAlignmentDialogShiftsTheRightPicture()
    {
        class frmHolmesCard *w = PairWindow(1000, 700);
        w->alignmentBox->setChecked(true);
        w->XAlignment = 10;
        w->YAlignment = -4;
        // The scales are 1000 / 480 and 700 / 320, both truncated to 2. The sliders count picture
        // pixels, so their single step of 2 moves the preview by one canvas pixel.
        ui->expectModal([this](QDialog &dialog) {
            auto &alignment = static_cast<frmAlignment &>(dialog);
            DIALOG_CHECK(alignment.windowTitle() == QStringLiteral("Alignment"));
            DIALOG_CHECK(alignment.scaleX() == 2);
            DIALOG_CHECK(alignment.scaleY() == 2);
            DIALOG_CHECK(alignment.xShiftSlider->minimum() == -120);
            DIALOG_CHECK(alignment.xShiftSlider->maximum() == 120);
            DIALOG_CHECK(alignment.yShiftSlider->maximum() == 120);
            DIALOG_CHECK(alignment.xShiftSlider->singleStep() == 2);
            DIALOG_CHECK(alignment.xShiftSlider->value() == 10);
            DIALOG_CHECK(alignment.xShiftLabel->text() == QStringLiteral("+10"));
            DIALOG_CHECK(alignment.yShiftLabel->text() == QStringLiteral("-4"));
            // A click on a label resets its own slider only.
            QTest::mouseClick(alignment.yShiftLabel, Qt::LeftButton);
            DIALOG_CHECK(alignment.yShiftSlider->value() == 0);
            DIALOG_CHECK(alignment.yShiftLabel->text() == QStringLiteral("0"));
            DIALOG_CHECK(alignment.xShiftSlider->value() == 10);
            // The new x value and the y value reset by the label click are both taken over by the
            // button, so the window ends with 12 and 0.
            alignment.xShiftSlider->setValue(12);
            alignment.setAlignmentButton->click();
            return int(QDialog::Accepted);
        });
        w->alignmentButton->click();
        QCOMPARE(w->XAlignment, 12);
        QCOMPARE(w->YAlignment, 0);

        ui->expectModal([](QDialog &dialog) {
            auto &alignment = static_cast<frmAlignment &>(dialog);
            // The slider moves before the cancel, so the unchanged 12 afterwards shows that the
            // dialog hands nothing back unless it is accepted.
            alignment.xShiftSlider->setValue(-30);
            alignment.cancelButton->click();
            return int(QDialog::Rejected);
        });
        w->alignmentButton->click();
        QCOMPARE(w->XAlignment, 12);
    }

    void theAlignmentPreviewDrawsTheRightCopyHalfTransparent()
    {
        // Black under 254 makes the blend easy to read: at half opacity the result is about 127,
        // and the check allows 2 either way for rounding. 960 / 480 and 640 / 320 give a scale of
        // 2.
        frmAlignment dialog(SolidPicture(960, 640, qRgb(0, 0, 0)), SolidPicture(960, 640, qRgb(254, 254, 254)),
                            QPoint(20, 0));
        const QImage painted = dialog.previewCanvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Shifted 20 / 2 = 10 canvas pixels right: the left copy alone in the first ten columns.
        QCOMPARE(painted.pixel(5, 100), qRgb(0, 0, 0));
        QVERIFY(qAbs(qRed(painted.pixel(50, 100)) - 128) <= 2);
    }

    void cropWithAlignmentBakesTheShiftIn()
    {
        class frmHolmesCard *w = frmHolmesCard();
        ui->expectOpenFile(myDir.Png(QStringLiteral("L.png"), CoordinatePicture(200, 100)));
        Choose(w, "mnuOpenLeftPicture");
        ui->expectOpenFile(myDir.Png(QStringLiteral("R.png"), CoordinatePicture(200, 100)));
        Choose(w, "mnuOpenRightPicture");
        w->alignmentBox->setChecked(true);
        // A positive x moves the right picture to the right and a negative y moves it up. The
        // pixel at (12, 0) of the shifted copy therefore comes from (0, 5) of the original, and
        // column 11 has no source and is white.
        w->XAlignment = 12;
        w->YAlignment = -5;

        // Cancelled: nothing changes.
        Picture handed;
        ui->expectModal([&handed](QDialog &dialog) {
            auto &crop = static_cast<frmDualPictureCrop &>(dialog);
            // The picture is copied out of the dialog while it still exists and examined after it
            // has closed. It is the right picture with the shift already applied, at its original
            // size of 200 x 100.
            handed = crop.second();
            crop.cancelButton->click();
            return int(QDialog::Rejected);
        });
        Choose(w, "mnuCropWithAlignment");
        QCOMPARE(handed.size(), QSize(200, 100));
        QCOMPARE(PixelAt(handed, 12, 0) | 0xFF000000, CoordinateColour(0, 5));
        QCOMPARE(PixelAt(handed, 11, 0) | 0xFF000000, qRgb(255, 255, 255));
        // The shift was applied to what the dialog received and not to the window's own state, so
        // after a cancel the alignment is still pending.
        QCOMPARE(w->XAlignment, 12);
        QVERIFY(w->alignmentBox->isChecked());
        QCOMPARE(w->pRight.size(), QSize(200, 100));

        ui->expectModal([](QDialog &dialog) {
            auto &crop = static_cast<frmDualPictureCrop &>(dialog);
            // The drag goes through the dialog's mouse handlers in the order of a real one: press,
            // move, release, then the crop button.
            crop.OnPreviewMouseDown(40, 10);
            crop.OnPreviewMouseDrag(140, 60);
            crop.OnPreviewMouseUp(140, 60);
            crop.cropButton->click();
            return int(QDialog::Accepted);
        });
        Choose(w, "mnuCropWithAlignment");
        QVERIFY(w->pLeft.width() < 200);
        QCOMPARE(w->pRight.size(), w->pLeft.size());
        // Once the crop is accepted the shift is part of the right picture. Values left at 12 and
        // -5 would move it a second time at the next composition, so they return to 0 and the box
        // is cleared.
        QCOMPARE(w->XAlignment, 0);
        QCOMPARE(w->YAlignment, 0);
        QVERIFY(!w->alignmentBox->isChecked());
        QVERIFY(!w->alignmentButton->isEnabled());
    }

    void turningAPictureSwapsItsSidesAndComposes()
    {
        class frmHolmesCard *w = PairWindow(640, 480);
        // Cleared after PairWindow so that the flag below is set by the rotation. Each command
        // turns its own side, which the unchanged right picture shows after the first one.
        w->isDirty = false;
        Choose(w, "mnuHolmesRotate90CW");
        QCOMPARE(w->pLeft.size(), QSize(480, 640));
        QCOMPARE(w->pRight.size(), QSize(640, 480));
        QVERIFY(w->isDirty);
        Choose(w, "mnuHolmesRotateRight90CW");
        QCOMPARE(w->pRight.size(), QSize(480, 640));
    }

    void savingWritesTheCardAndSetsTheUnsavedState()
    {
        class frmHolmesCard *w = PairWindow();
        const QString path = myDir.filePath(QStringLiteral("card.png"));
        ui->expectSaveFile(path);
        Choose(w, "FileSavePicture");
        // Two separate states are at work: isDirty decides whether closing asks, while
        // isWindowModified() drives the mark in the title bar. A save clears the first alone.
        QVERIFY(!w->isDirty);
        QVERIFY(w->isWindowModified()); // saving leaves the title bar's mark alone
        QCOMPARE(LoadPicture(path).size(), QSize(432, 288));
        QVERIFY(ui->log.join(QLatin1Char('\n')).contains(QStringLiteral("New Holmes Card")));
        // An empty file name stands for a cancelled save dialog. It sets isDirty even though the
        // same card was saved just before, so closing would ask again.
        ui->expectSaveFile(QString());
        Choose(w, "FileSavePicture");
        QVERIFY(w->isDirty);
    }

    void aSaveTheSystemRefusesIsToldAndKeepsTheCardUnsaved_data() { AddRefusedSaveRows(); }

    void aSaveTheSystemRefusesIsToldAndKeepsTheCardUnsaved()
    {
        // The shared check receives the function that looks up the open window and the launcher
        // counter, so it can tell whether the window stayed open.
        CheckRefusedSave(ui, PairWindow(), &frmHolmesCardIfOpen, myDir, launcherShown);
    }

    void closingAModifiedCardAsksFirst()
    {
        class frmHolmesCard *w = PairWindow();
        // Three answers are tried in turn. Cancel keeps the window; the save answer keeps it too
        // when the save dialog is then cancelled; the third closes it without saving.
        ui->expectQuestion(UiServices::Answer::Cancel);
        QVERIFY(!w->close());
        QCOMPARE(frmHolmesCardIfOpen(), w);
        ui->expectQuestion(UiServices::Answer::Action);
        ui->expectSaveFile(QString());
        QVERIFY(!w->close());
        QVERIFY(w->isDirty);
        ui->expectQuestion(UiServices::Answer::Alternate);
        Choose(w, "mnuDualImageClose");
        // The closed window may still wait for its deferred delete, so that is delivered before
        // the lookup is expected to find nothing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frmHolmesCardIfOpen());
        // Two refused closes came before, and the count of 1 shows that the callback did not run
        // for them.
        QCOMPARE(launcherShown, 1);
    }

    void printingUsesTheClampedCustomResolution()
    {
        class frmHolmesCard *w = PairWindow();
        Module1::myPrinterSetup = std::make_shared<PrinterSetup>();
        w->cardLayout.Resolution = 5000;
        ui->expectPrint(false);
        Choose(w, "mnuPrint");
        QCOMPARE(w->cardLayout.Resolution, 5000); // "Default Layout" does not look at it

        // Under the custom layout the clamped value is written back to cardLayout.Resolution, even
        // with the print dialog answered by false. 0, -3 and 71 become 72, 300 stays and 1201
        // becomes 1200.
        w->layoutMenu->setCurrentIndex(1);
        const std::pair<qint64, qint64> cases[] = {{0, 72}, {-3, 72}, {71, 72}, {300, 300}, {1201, 1200}};
        for (const auto &[resolution, clamped] : cases) {
            w->cardLayout.Resolution = resolution;
            ui->expectPrint(false);
            Choose(w, "mnuPrint");
            QCOMPARE(w->cardLayout.Resolution, clamped);
        }
    }

    void aPrintedCardHasItsPhysicalSize()
    {
        // The test reads back a PDF written through QPrinter, so an empty factory is set before
        // printing.
        PrintTarget::SetFactory({});
        struct Case
        {
            bool custom;
            qint64 resolution;
            QSize card;
        };
        // A 432 x 288 card at 72 dpi and a 1800 x 1200 card at 300 dpi are both 6 x 4 inches.
        const Case cases[] = {{false, 0, {432, 288}}, {true, 300, {1800, 1200}}};
        for (const Case &c : cases) {
            class frmHolmesCard *w = PairWindow(400, 300);
            if (c.custom) {
                w->layoutMenu->setCurrentIndex(1);
                w->cardLayout.CardWidth = c.card.width();
                w->cardLayout.CardHeight = c.card.height();
                // Two boxes of 800 take 1600 of the 1800 columns and 1000 of the 1200 rows, so
                // background remains around the pictures. The search below needs it, because it
                // finds the card by its background colour.
                w->cardLayout.PictureWidth = 800;
                w->cardLayout.PictureHeight = 1000;
                w->cardLayout.Resolution = c.resolution;
                w->Convert();
            }
            QCOMPARE(w->pImage.size(), c.card);
            Module1::myPrinterSetup = std::make_shared<PrinterSetup>();
            // The page is 600 x 400 points without margins, which leaves (600 - 432) / 2 = 84
            // points at each side and (400 - 288) / 2 = 56 above and below the card.
            QVERIFY(Module1::myPrinterSetup->setSetupString(QStringLiteral(
                "QuendrelPageSetup 1\ncustom=600x400\nunits=pt\norientation=portrait\nmargins=0,0,0,0")));
            // The resolution in the file names keeps the two runs apart, so the search for pages
            // finds the one page of the current run.
            const QString pdf = myDir.filePath(QStringLiteral("card%1.pdf").arg(c.resolution));
            ui->expectPrint(true, 1, [&](QPrinter &printer) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(pdf);
            });
            Choose(w, "mnuPrint");
            const QString prefix = myDir.filePath(QStringLiteral("page%1").arg(c.resolution));
            // At 72 dots per inch one pixel of the rendered page is one point. The pdftoppm
            // program has to be installed: execute() returns a negative value when it cannot start
            // it, and the comparison then fails.
            QCOMPARE(QProcess::execute(QStringLiteral("pdftoppm"), {"-r", "72", "-png", pdf, prefix}), 0);
            const QStringList pages = QDir(myDir.path()).entryList({QStringLiteral("page%1*.png").arg(c.resolution)});
            QCOMPARE(pages.size(), 1);
            const QImage page = QImage(myDir.filePath(pages[0])).convertToFormat(QImage::Format_RGB32);
            QCOMPARE(page.size(), QSize(600, 400));
            // The card's colour spans 432 x 288 points, centred: (84, 56) to (515, 343).
            QRect card;
            for (int y = 0; y < page.height(); ++y)
                for (int x = 0; x < page.width(); ++x)
                    if (qAbs(qRed(page.pixel(x, y)) - 0xAF) < 12 && qAbs(qBlue(page.pixel(x, y)) - 0x80) < 12)
                        card |= QRect(x, y, 1, 1);
            QVERIFY2(qAbs(card.width() - 432) <= 2 && qAbs(card.height() - 288) <= 2,
                     qPrintable(QStringLiteral("%1 x %2").arg(card.width()).arg(card.height())));
            QVERIFY(qAbs(card.left() - 84) <= 2);
            // The next case needs a new window with the default layout, not the one just
            // configured.
            CloseCardMaker();
        }
    }
};

// The test class is declared in a .cpp file, so the output of moc has to be included at the end,
// where the class is already known.
QUENDREL_TEST_MAIN(HolmesCardTest)

#include "holmes_card_qtest.moc"
