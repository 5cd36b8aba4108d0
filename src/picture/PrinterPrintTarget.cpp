#include "PrinterPrintTarget.h"

#include "app/Exceptions.h"

#include <QPrinter>

PrinterPrintTarget::PrinterPrintTarget(QPrinter &printer) : myPrinter(printer) {}

QSizeF PrinterPrintTarget::pageSize() const
{
    return myPrinter.pageRect(QPrinter::DevicePixel).size();
}

int PrinterPrintTarget::resolution() const
{
    return myPrinter.resolution();
}

void PrinterPrintTarget::drawPicture(const QRectF &target, const Picture &picture)
{
    if (!myPainter.isActive() && !myPainter.begin(&myPrinter))
        throw RuntimeException(QStringLiteral("The printer could not start printing."));
    myPainter.drawImage(target, picture);
}

void PrinterPrintTarget::newPage()
{
    if (!myPrinter.newPage())
        throw RuntimeException(QStringLiteral("The printer could not start a new page."));
}
