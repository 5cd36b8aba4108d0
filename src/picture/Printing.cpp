/*
 * Runs the page setup dialog and prints pictures, both using the shared myPrinterSetup. Printing
 * opens the page setup first when there is none yet, then configures a printer, asks the user, and
 * draws one page per copy.
 */
#include "Printing.h"

#include "PrintPlacement.h"
#include "PrintTarget.h"
#include "PrinterSetup.h"
#include "app/Exceptions.h"
#include "app/Module1.h"
#include "app/UiServices.h"
#include "app/iniClass.h"

#include <QPrinter>

namespace Module1 {

void ShowPageSetup()
{
    PrinterSetup working;
    // Created before the dialog, so that even a cancelled dialog leaves a setup for PrintImage to
    // use.
    if (!myPrinterSetup)
        myPrinterSetup = std::make_shared<PrinterSetup>();
    else
        working.setSetupString(myPrinterSetup->SetupString());
    QPrinter printer(QPrinter::HighResolution);
    working.ApplyTo(printer);
    if (!Ui().pageSetup(nullptr, printer))
        return;
    working.TakeFrom(printer);
    const QString text = working.SetupString();
    myPrinterSetup->setSetupString(text);
    if (!myINI)
        throw NilObjectException(QStringLiteral("The preference file is not set up."));
    // Base64 puts the text, which has several lines, into a single-line value. toLatin1 loses
    // nothing because the text is ASCII.
    myINI->SetPreference(QStringLiteral("PageSetup"), QStringLiteral("Settings"),
                         QString::fromLatin1(text.toLatin1().toBase64()));
}

void PrintImage(const Picture &pic, QWidget *win, int maxResolution, bool fitToPage)
{
    if (maxResolution < 1)
        throw OutOfBoundsException(QStringLiteral("The print resolution %1 is below 1.").arg(maxResolution));
    if (!myPrinterSetup)
        ShowPageSetup();
    QPrinter printer(QPrinter::HighResolution);
    myPrinterSetup->ApplyTo(printer);
    int copies = 1;
    if (!Ui().printDialog(win, printer, copies))
        return;
    // Checked after the dialog, so cancelling without a picture raises nothing.
    RequirePicture(pic, "The picture to print");
    // Only ever lowered: with a limit of 300, 1200 becomes 300 and 150 stays. This must precede
    // the target, whose page size in dots depends on it.
    if (printer.resolution() > maxResolution)
        printer.setResolution(maxResolution);
    // Every copy is a page of ours; the printer's own count would print each of them that often.
    printer.setCopyCount(1);
    if (copies < 1)
        return;

    const std::unique_ptr<PrintTarget> target = PrintTarget::ForPrinter(printer);
    const QRectF rectangle = PrintRectangle(pic.size(), target->pageSize(), target->resolution(), fitToPage);
    for (int copy = 1; copy <= copies; ++copy) {
        target->drawPicture(rectangle, pic);
        // Pages are started only between copies: 3 copies take 2 new pages, leaving no blank sheet
        // at the end.
        if (copy < copies)
            target->newPage();
    }
}

} // namespace Module1
