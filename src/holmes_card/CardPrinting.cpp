#include "CardPrinting.h"

#include "app/Exceptions.h"
#include "app/Module1.h"
#include "app/UiServices.h"
#include "picture/PrinterSetup.h"
#include "picture_ui/PrintTarget.h"
#include "picture_ui/Printing.h"

#include <QPrinter>

QRectF PhysicalPrintRectangle(QSize picture, int sourceDpi, QSizeF page, int resolution)
{
    const double scale = double(resolution) / sourceDpi;
    const double width = picture.width() * scale;
    const double height = picture.height() * scale;
    if (width < page.width() && height < page.height())
        return {(page.width() - width) / 2, (page.height() - height) / 2, width, height};
    return {0, 0, width, height};
}

void PrintAtPhysicalSize(const Picture &pic, QWidget *win, int sourceDpi)
{
    if (sourceDpi < 72 || sourceDpi > 1200)
        throw OutOfBoundsException(QStringLiteral("The print resolution %1 is outside 72 to 1200.").arg(sourceDpi));
    if (!Module1::myPrinterSetup)
        Module1::ShowPageSetup();
    QPrinter printer(QPrinter::HighResolution);
    ApplyPrinterSetup(*Module1::myPrinterSetup, printer);
    int copies = 1;
    if (!Ui().printDialog(win, printer, copies))
        return;
    RequirePicture(pic, "The picture to print");
    if (printer.resolution() > sourceDpi)
        printer.setResolution(sourceDpi);
    // Every copy is a page of ours; the printer's own count would print each of them that often.
    printer.setCopyCount(1);
    if (copies < 1)
        return;

    const std::unique_ptr<PrintTarget> target = PrintTarget::ForPrinter(printer);
    const QRectF rectangle = PhysicalPrintRectangle(pic.size(), sourceDpi, target->pageSize(), target->resolution());
    for (int copy = 1; copy <= copies; ++copy) {
        target->drawPicture(rectangle, pic);
        if (copy < copies)
            target->newPage();
    }
}
