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
    if (!myPainter.isActive()) {
        if (!myPainter.begin(&myPrinter))
            throw RuntimeException(QStringLiteral("The printer could not start printing."));
        // Qt's PDF output (and so CUPS) would otherwise store the picture as a JPEG, whose colour
        // subsampling smears the separate colour channels an anaglyph is made of.
        myPainter.setRenderHint(QPainter::LosslessImageRendering);
    }
    myPainter.drawImage(target, picture);
}

void PrinterPrintTarget::newPage()
{
    if (!myPrinter.newPage())
        throw RuntimeException(QStringLiteral("The printer could not start a new page."));
}
