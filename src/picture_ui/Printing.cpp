#include "Printing.h"

#include "PrintTarget.h"
#include "app/Exceptions.h"
#include "app/Module1.h"
#include "app/UiServices.h"
#include "app/iniClass.h"
#include "app_ui/WindowWork.h"
#include "picture/PrintPlacement.h"

#include <QPrinter>
#include <QPrinterInfo>

void ApplyPrinterSetup(const PrinterSetup &setup, QPrinter &printer)
{
    // A printer that is gone keeps the default one; naming it would turn the printer into a PDF file.
    const QString &name = setup.printerName();
    if (!name.isEmpty() && printer.outputFormat() == QPrinter::NativeFormat &&
        QPrinterInfo::availablePrinterNames().contains(name))
        printer.setPrinterName(name);
    if (setup.pageLayout())
        printer.setPageLayout(*setup.pageLayout());
}

PrinterSetup PrinterSetupOf(const QPrinter &printer)
{
    return {printer.pageLayout(), printer.outputFormat() == QPrinter::NativeFormat ? printer.printerName() : QString()};
}

namespace Module1 {

void ShowPageSetup()
{
    PrinterSetup working;
    if (!myPrinterSetup)
        myPrinterSetup = std::make_shared<PrinterSetup>();
    else
        working.setSetupString(myPrinterSetup->SetupString());
    QPrinter printer(QPrinter::HighResolution);
    ApplyPrinterSetup(working, printer);
    if (!Ui().pageSetup(nullptr, printer))
        return;
    const QString text = PrinterSetupOf(printer).SetupString();
    myPrinterSetup->setSetupString(text);
    if (!myINI)
        throw NilObjectException(QStringLiteral("The preference file is not set up."));
    myINI->SetPreference(QStringLiteral("PageSetup"), QStringLiteral("Settings"),
                         QString::fromLatin1(text.toLatin1().toBase64()));
}

void PrintCopies(const Picture &pic, QWidget *win, int maxResolution, const PagePlacement &place)
{
    if (!myPrinterSetup)
        ShowPageSetup();
    QPrinter printer(QPrinter::HighResolution);
    ApplyPrinterSetup(*myPrinterSetup, printer);
    int copies = 1;
    if (!Ui().printDialog(win, printer, copies))
        return;
    RequirePicture(pic, "The picture to print");
    if (printer.resolution() > maxResolution)
        printer.setResolution(maxResolution);
    // Every copy is a page of ours; the printer's own count would print each of them that often.
    printer.setCopyCount(1);
    if (copies < 1)
        return;

    // The pages are drawn away from the window's thread, which a painter on a printer allows: the printer
    // takes the picture whole, and encoding a large one for it takes a second or more.
    WindowWork::Run([&printer, &pic, &place, copies] {
        const std::unique_ptr<PrintTarget> target = PrintTarget::ForPrinter(printer);
        const QRectF rectangle = place(pic.size(), target->pageSize(), target->resolution());
        for (int copy = 1; copy <= copies; ++copy) {
            target->drawPicture(rectangle, pic);
            if (copy < copies)
                target->newPage();
        }
    });
}

void PrintImage(const Picture &pic, QWidget *win, int maxResolution, bool fitToPage)
{
    if (maxResolution < 1)
        throw OutOfBoundsException(QStringLiteral("The print resolution %1 is below 1.").arg(maxResolution));
    PrintCopies(pic, win, maxResolution, [fitToPage](QSize picture, QSizeF page, int resolution) {
        return PrintRectangle(picture, page, resolution, fitToPage);
    });
}

} // namespace Module1
