/*
 * Checks where a picture lands on the page, how a print job runs from the dialogs to the drawn
 * pages, and what a real PDF holds. The placement and rescaling tests call plain functions. The
 * job tests queue the dialogs' answers first, then call PrintImage, whose target comes from a
 * factory the fixture installs; that target writes into the fixture's recording, which the tests
 * read once the call has returned. The last two tests remove the factory and examine the PDF with
 * command-line tools.
 */
#include "app/Exceptions.h"
#include "app/Module1.h"
#include "app/iniClass.h"
#include "picture/PrintDpi.h"
#include "picture/PrintPlacement.h"
#include "picture/PrinterSetup.h"
#include "picture_ui/PrintTarget.h"
#include "picture_ui/Printing.h"
#include "support/ScriptedUiServices.h"

#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Drawing
{
    QRectF target;
    QSize picture;
    // Copies of an image that share their pixels have the same cache key, while a rescaled copy
    // gets its own. This tells whether the caller's picture itself was drawn.
    qint64 pictureKey;
    QThread *thread; ///< the thread that drew it
};

/// What a recording target saw: the printer it was made for and every page drawn.
struct Recording
{
    QSizeF page;               ///< the drawing area the target reports
    int targets = 0;           ///< targets made (print jobs)
    int printerResolution = 0; ///< the printer's resolution when the job started
    int printerCopies = 0;     ///< the printer's own copy count when the job started
    QThread *madeOn = nullptr; ///< the thread that made the target
    // Starts with one empty page, because a job draws its first page without calling newPage. A
    // count of 1 therefore does not prove that anything was printed; targets does.
    QList<QList<Drawing>> pages{{}};
};

class RecordingPrintTarget : public PrintTarget
{
public:
    RecordingPrintTarget(Recording &recording, int resolution) : myRecording(recording), myResolution(resolution) {}

    QSizeF pageSize() const override { return myRecording.page; }
    int resolution() const override { return myResolution; }
    void drawPicture(const QRectF &target, const Picture &picture) override
    {
        myRecording.pages.last() << Drawing{target, picture.size(), picture.cacheKey(), QThread::currentThread()};
    }
    void newPage() override { myRecording.pages << QList<Drawing>(); }

private:
    // A reference to the fixture's recording, because the target belongs to the print job and what
    // it saw must outlive it.
    Recording &myRecording;
    int myResolution;
};

class PrintingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Clears the printer setup an earlier test may have left, which would decide whether
        // PrintImage asks for the page setup first.
        Module1::ResetGlobals();
        // The settings file lies in the temporary folder, so each test starts with nothing stored.
        Module1::myINI = std::make_shared<iniClass>(folder.filePath(QStringLiteral("Quendrel.ini")));
        ui = ScriptedUiServices::Install();
        // Runs once per print job, on the thread that makes the target. It notes the printer's
        // values at that moment, after the dialog's changes and whatever PrintImage did to them.
        PrintTarget::SetFactory([this](QPrinter &printer) -> std::unique_ptr<PrintTarget> {
            ++recording.targets;
            recording.printerResolution = printer.resolution();
            recording.printerCopies = printer.copyCount();
            recording.madeOn = QThread::currentThread();
            return std::make_unique<RecordingPrintTarget>(recording, printer.resolution());
        });
    }

    void TearDown() override
    {
        // The factory holds a pointer to this fixture, so it has to go before the fixture does.
        PrintTarget::SetFactory({});
        Module1::ResetGlobals();
    }

    QString storedSetup() const
    {
        // Stays empty when no setup has been stored, which the tests use to show that nothing was
        // written.
        QString value;
        Module1::myINI->GetPreference(QStringLiteral("PageSetup"), QStringLiteral("Settings"), value);
        return value;
    }

    QTemporaryDir folder;
    ScriptedUiServices *ui = nullptr;
    Recording recording;
};

QRectF Rect(double x, double y, double w, double h)
{
    return {x, y, w, h};
}

void ExpectNear(const QRectF &actual, const QRectF &expected)
{
    // Scale factors reached by different multiplications can differ in their last bits, so exact
    // equality would be too strict.
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

} // namespace

// ---- Where the picture goes on the page.

TEST(PrintRectangle, FittingGrowsOrShrinksBySteps_AndCentres)
{
    // 1.02^81 = 4.9768..., the last step of 100 x 50 that fits 500 wide; 0.98^35 = 0.4931..., the first
    // step of 1000 x 500 that fits.
    const double grown = std::pow(1.02, 82) / 1.02;
    // One step fewer is too large: 0.98^34 is about 0.503, which leaves 1000 at 503 wide. The same
    // power fits the tall picture, as 800 becomes about 394, while 34 steps would give about 402
    // on a page 400 high.
    const double shrunk = std::pow(0.98, 35);
    struct Case
    {
        QSize picture;
        QSizeF page;
        QRectF expected;
    };
    const Case cases[] = {
        {{100, 50}, {500, 400}, Rect((500 - 100 * grown) / 2, (400 - 50 * grown) / 2, 100 * grown, 50 * grown)},
        {{1000, 500},
         {500, 400},
         Rect((500 - 1000 * shrunk) / 2, (400 - 500 * shrunk) / 2, 1000 * shrunk, 500 * shrunk)},
        // Taller than the page only: it shrinks until the height fits.
        {{100, 800}, {500, 400}, Rect((500 - 100 * shrunk) / 2, (400 - 800 * shrunk) / 2, 100 * shrunk, 800 * shrunk)},
        // Exactly the page's size: grows by no step.
        {{500, 400}, {500, 400}, Rect(0, 0, 500, 400)},
    };
    for (const Case &c : cases)
        ExpectNear(PrintRectangle(c.picture, c.page, 72, true), c.expected);
    // Guards the constant itself: it fits the page, and one more step of 2% would not.
    EXPECT_LE(100 * grown, 500);
    EXPECT_GT(100 * grown * 1.02, 500);
}

TEST(PrintRectangle, FittingRefusesAPageWithoutRoom)
{
    // However often a side is multiplied by 0.98 it stays above zero, so no number of steps could
    // fit these pages. One picture is smaller than the sides that do have room, the other larger.
    for (const QSizeF page : {QSizeF(0, 400), QSizeF(500, 0), QSizeF(-5, 400), QSizeF(500, -1)}) {
        EXPECT_THROW(PrintRectangle({100, 50}, page, 72, true), OutOfBoundsException);
        EXPECT_THROW(PrintRectangle({1000, 5000}, page, 72, true), OutOfBoundsException);
    }
}

// The picture is centred only when both sides are smaller than the page. If one side is equal or
// larger, it goes to the corner in both directions, even where the other side has space left.
TEST(PrintRectangle, AtActualSizeCentringIsStrictOnBothSides)
{
    struct Case
    {
        QSize picture;
        QSizeF page;
        int resolution;
        // Sizes are scaled by resolution / 72 and cut to whole dots before centring. At 300, 72 x
        // 36 becomes 300 x 150, and (600 - 300) / 2 = 150, (400 - 150) / 2 = 125. The 9.72 below
        // becomes 9, so its offset is (100 - 9) / 2 = 45.5.
        QRectF expected;
    };
    // clang-format off
    const Case cases[] = {
        {{99, 50},   {100, 400},  72, Rect(0.5, 175, 99, 50)},
        {{100, 50},  {100, 400},  72, Rect(0, 0, 100, 50)},   // exactly as wide as the page: at the corner
        {{50, 400},  {100, 400},  72, Rect(0, 0, 50, 400)},   // exactly as tall
        {{300, 500}, {100, 400},  72, Rect(0, 0, 300, 500)},  // larger: at the corner, the rest is lost
        {{72, 36},   {600, 400},  300, Rect(150, 125, 300, 150)},
        {{7, 7},     {100, 100},  100, Rect(45.5, 45.5, 9, 9)}, // 7 x 100 / 72 = 9.72
    };
    // clang-format on
    for (const Case &c : cases)
        ExpectNear(PrintRectangle(c.picture, c.page, c.resolution, false), c.expected);
}

TEST(ConvertToDPI, RescalesFrom72DotsPerInch)
{
    Picture picture = NewPicture(7, 3);
    for (int y = 0; y < 3; ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < 7; ++x)
            row[x] = x < 4 ? qRgb(255, 0, 0) : qRgb(0, 0, 255);
    }
    const Picture same = modPrint96::ConvertToDPI(picture, 72);
    EXPECT_EQ(same, picture);
    // Even when nothing needs scaling the result is a picture of its own, not one sharing the
    // pixels.
    EXPECT_NE(same.cacheKey(), picture.cacheKey());
    const Picture doubled = modPrint96::ConvertToDPI(picture, 144);
    ASSERT_EQ(doubled.size(), QSize(14, 6));
    // The four red columns become columns 0 to 7 and blue starts at 8. Both hold their pure
    // colour, so the scaling does not blend neighbours.
    EXPECT_EQ(reinterpret_cast<const QRgb *>(doubled.constScanLine(5))[7], qRgb(255, 0, 0));
    EXPECT_EQ(reinterpret_cast<const QRgb *>(doubled.constScanLine(5))[8], qRgb(0, 0, 255));
    // Both sides are cut, not rounded up: 7 x 100 / 72 = 9.72 gives 9, and 3 x 100 / 72 = 4.17
    // gives 4.
    EXPECT_EQ(modPrint96::ConvertToDPI(picture, 100).size(), QSize(9, 4));
    EXPECT_THROW(modPrint96::ConvertToDPI(Picture(), 100), NilObjectException);
}

// ---- PrintImage through a recording target.

TEST_F(PrintingTest, EachCopyIsAPageOfOurs_AndThePrinterPrintsEachOnce)
{
    // A setup without a layout is enough to keep PrintImage from asking for the page setup first.
    Module1::myPrinterSetup = std::make_shared<PrinterSetup>();
    recording.page = {500, 400};
    const Picture picture = NewPicture(100, 50);
    // The printer is given the copy count as well. Left there, three pages printed three times
    // each would make nine sheets, hence the check for 1 below.
    ui->expectPrint(true, 3, [](QPrinter &printer) { printer.setCopyCount(3); });
    Module1::PrintImage(picture, nullptr, 72, true);
    EXPECT_TRUE(ui->done()) << qPrintable(ui->report());
    EXPECT_EQ(recording.printerCopies, 1);
    EXPECT_EQ(recording.printerResolution, 72);
    ASSERT_EQ(recording.pages.size(), 3);
    for (const QList<Drawing> &page : recording.pages) {
        ASSERT_EQ(page.size(), 1);
        EXPECT_EQ(page[0].target, PrintRectangle({100, 50}, {500, 400}, 72, true));
        EXPECT_EQ(page[0].pictureKey, picture.cacheKey());
    }
}

TEST_F(PrintingTest, ThePagesAreMadeAndDrawnAwayFromTheWindowsThread)
{
    // Encoding a large picture for the printer takes a second or more: the window goes on meanwhile.
    Module1::myPrinterSetup = std::make_shared<PrinterSetup>();
    recording.page = {500, 400};
    ui->expectPrint(true, 2);
    Module1::PrintImage(NewPicture(100, 50), nullptr, 72, true);
    EXPECT_TRUE(ui->done()) << qPrintable(ui->report());
    // Without this check a job that never ran would pass the next one, since a null pointer also
    // differs from the current thread.
    ASSERT_NE(recording.madeOn, nullptr);
    EXPECT_NE(recording.madeOn, QThread::currentThread());
    ASSERT_EQ(recording.pages.size(), 2);
    for (const QList<Drawing> &page : recording.pages) {
        ASSERT_EQ(page.size(), 1);
        EXPECT_EQ(page[0].thread, recording.madeOn);
    }
}

TEST_F(PrintingTest, AHigherResolutionDrawsTheSamePictureEnlarged_NotAnEnlargedCopy)
{
    Module1::myPrinterSetup = std::make_shared<PrinterSetup>();
    recording.page = {4000, 3000};
    const Picture card = NewPicture(720, 360);
    // The dialog leaves 1200 on the printer, but the job has to run at the 300 passed to
    // PrintImage.
    ui->expectPrint(true, 2, [](QPrinter &printer) { printer.setResolution(1200); });
    Module1::PrintImage(card, nullptr, 300, false);
    EXPECT_TRUE(ui->done()) << qPrintable(ui->report());
    EXPECT_EQ(recording.printerResolution, 300);
    ASSERT_EQ(recording.pages.size(), 2);
    for (const QList<Drawing> &page : recording.pages) {
        ASSERT_EQ(page.size(), 1);
        EXPECT_EQ(page[0].picture, QSize(720, 360));
        EXPECT_EQ(page[0].pictureKey, card.cacheKey());
        // 720 x 300 / 72 = 3000 and 360 x 300 / 72 = 1500; centred, x = (4000 - 3000) / 2 and y =
        // (3000 - 1500) / 2.
        EXPECT_EQ(page[0].target, QRectF(500, 750, 3000, 1500)); // 720 x 360 at 300 / 72
    }
}

TEST_F(PrintingTest, WithoutAStoredSetupThePageSetupIsAskedFirst)
{
    recording.page = {500, 400};
    // Cancelling the page setup does not cancel the print: the print dialog still follows.
    ui->expectPageSetup(false);
    ui->expectPrint(true);
    Module1::PrintImage(NewPicture(10, 10), nullptr, 72, false);
    EXPECT_TRUE(ui->done()) << qPrintable(ui->report());
    EXPECT_EQ(ui->log, QStringList({"page setup", "print"}));
    // The cancelled dialog leaves a setup without a layout. Its mere existence is what stops the
    // question from coming again on the next print.
    ASSERT_TRUE(Module1::myPrinterSetup);
    EXPECT_FALSE(Module1::myPrinterSetup->pageLayout());
    EXPECT_EQ(recording.pages.size(), 1);
    EXPECT_TRUE(storedSetup().isEmpty());

    // Once a setup exists, printing asks only for the print.
    ui->expectPrint(false);
    Module1::PrintImage(NewPicture(10, 10), nullptr, 72, false);
    EXPECT_TRUE(ui->done()) << qPrintable(ui->report());
    // Still the one job from before, as the second print was declined.
    EXPECT_EQ(recording.targets, 1);
}

TEST_F(PrintingTest, AConfirmedPageSetupIsStoredAndComesBackExactly)
{
    const QPageLayout letter(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(0.5, 0.75, 0.5, 1),
                             QPageLayout::Inch);
    ui->expectPageSetup(true, [&](QPrinter &printer) { printer.setPageLayout(letter); });
    Module1::ShowPageSetup();
    ASSERT_TRUE(Module1::myPrinterSetup && Module1::myPrinterSetup->pageLayout());
    EXPECT_TRUE(Module1::myPrinterSetup->pageLayout()->isEquivalentTo(letter));

    // One unbroken line of base64 under [PageSetup] Settings: a later start reads exactly this setup.
    const QString stored = storedSetup();
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(u'\n') || stored.contains(u'\r'));
    QFile file(Module1::myINI->iniFileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compares the raw bytes, so it also fixes the carriage return as the file's line ending.
    EXPECT_EQ(file.readAll(), "[PageSetup]\rSettings=" + stored.toLatin1() + "\r");
    PrinterSetup restored;
    ASSERT_TRUE(restored.setSetupString(QString::fromLatin1(QByteArray::fromBase64(stored.toLatin1()))));
    EXPECT_EQ(restored.SetupString(), Module1::myPrinterSetup->SetupString());

    // The dialog starts from the kept setup; cancelling it keeps and stores nothing new.
    QPageLayout shown;
    // Changes the printer to A5 and then cancels, to show that edits made in a cancelled dialog
    // are dropped.
    ui->expectPageSetup(false, [&](QPrinter &printer) {
        shown = printer.pageLayout();
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF()));
    });
    Module1::ShowPageSetup();
    EXPECT_TRUE(ui->done()) << qPrintable(ui->report());
    EXPECT_TRUE(shown.isEquivalentTo(letter));
    EXPECT_TRUE(Module1::myPrinterSetup->pageLayout()->isEquivalentTo(letter));
    EXPECT_EQ(storedSetup(), stored);
}

TEST_F(PrintingTest, ACancelledPrintDialogPrintsNothing)
{
    Module1::myPrinterSetup = std::make_shared<PrinterSetup>();
    ui->expectPrint(false, 3);
    Module1::PrintImage(NewPicture(10, 10), nullptr, 72, true);
    ui->expectPrint(true);
    EXPECT_THROW(Module1::PrintImage(Picture(), nullptr, 72, true), NilObjectException);
    EXPECT_TRUE(ui->done()) << qPrintable(ui->report());
    // Covers both calls: the declined print and the empty picture, which raises its exception
    // before a target is made.
    EXPECT_EQ(recording.targets, 0);
}

// ---- A real print: a PDF file, rasterised.

namespace {

/// The bounding box of the pixels that are clearly red.
QRect RedArea(const QImage &page)
{
    // Reading rows as QRgb needs 32-bit pixels, whatever format the PNG was loaded in.
    const QImage rgb = page.convertToFormat(QImage::Format_RGB32);
    // Starts empty and stays so if no pixel is red, in which case both containment checks of the
    // caller fail.
    QRect area;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (qRed(row[x]) > 200 && qGreen(row[x]) < 60 && qBlue(row[x]) < 60)
                area |= QRect(x, y, 1, 1);
    }
    return area;
}

} // namespace

TEST_F(PrintingTest, APdfPrintHasOnePagePerCopyWithThePictureCentred)
{
    // Without the recording factory the job draws on the real printer.
    PrintTarget::SetFactory({});
    Module1::myPrinterSetup = std::make_shared<PrinterSetup>();
    // A page of 200 x 100 points without margins, printed and rasterised at 72 per inch, makes one
    // point one dot and one pixel. The picture's corner is then at (200 - 50) / 2 = 75 and (100 -
    // 20) / 2 = 40.
    ASSERT_TRUE(Module1::myPrinterSetup->setSetupString(
        QStringLiteral("QuendrelPageSetup 1\ncustom=200x100\nunits=pt\norientation=portrait\nmargins=0,0,0,0")));
    const QString pdf = folder.filePath(QStringLiteral("print.pdf"));
    ui->expectPrint(true, 2, [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    });
    Picture picture = NewPicture(50, 20);
    picture.fill(qRgb(255, 0, 0));
    Module1::PrintImage(picture, nullptr, 72, false);
    EXPECT_TRUE(ui->done()) << qPrintable(ui->report());

    const QString prefix = folder.filePath(QStringLiteral("page"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("pdftoppm"), {"-r", "72", "-png", pdf, prefix}), 0);
    const QStringList pages = QDir(folder.path()).entryList({"page*.png"}, QDir::Files, QDir::Name);
    ASSERT_EQ(pages.size(), 2);
    for (const QString &name : pages) {
        const QImage page(folder.filePath(name));
        EXPECT_EQ(page.size(), QSize(200, 100));
        // The picture covers (75, 40) to (125, 60); the rasteriser may colour the pixels on the edge.
        const QRect red = RedArea(page);
        // The ideal area is pixels 75 to 124 by 40 to 59. The red may reach one pixel beyond it on
        // each side, and must cover at least the area one pixel inside it.
        EXPECT_TRUE(QRect(74, 39, 52, 22).contains(red));
        EXPECT_TRUE(red.contains(QRect(76, 41, 48, 18)));
    }
}

TEST_F(PrintingTest, APdfPrintKeepsEveryPixelOfThePicture)
{
    PrintTarget::SetFactory({});
    Module1::myPrinterSetup = std::make_shared<PrinterSetup>();
    const QString pdf = folder.filePath(QStringLiteral("print.pdf"));
    ui->expectPrint(true, 1, [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    });
    // Single-pixel red and cyan stripes: a lossy copy of the picture blurs them into each other.
    Picture picture = NewPicture(64, 32);
    for (int y = 0; y < picture.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            row[x] = (x + y) % 2 ? qRgb(255, 0, 0) : qRgb(0, 255, 255);
    }
    Module1::PrintImage(picture, nullptr, 72, true);
    EXPECT_TRUE(ui->done()) << qPrintable(ui->report());

    const QString prefix = folder.filePath(QStringLiteral("embedded"));
    // Extracts the image as embedded instead of rendering the page, so the enlargement that fits
    // it to the page does not affect the comparison.
    ASSERT_EQ(QProcess::execute(QStringLiteral("pdfimages"), {"-png", pdf, prefix}), 0);
    const QStringList images = QDir(folder.path()).entryList({"embedded*.png"}, QDir::Files, QDir::Name);
    ASSERT_EQ(images.size(), 1);
    // QImage compares equal only when size and pixels match, so the extracted PNG is first brought
    // to 32-bit colour.
    EXPECT_EQ(QImage(folder.filePath(images[0])).convertToFormat(QImage::Format_RGB32), picture);
}
