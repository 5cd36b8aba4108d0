#include "QPrinterTarget.h"

#include "app/Exceptions.h"

#include <QPrinter>

QPrinterTarget::QPrinterTarget(QPrinter &printer) : myPrinter(printer) {}

QSizeF QPrinterTarget::pageSize() const
{
    return myPrinter.pageRect(QPrinter::DevicePixel).size();
}

int QPrinterTarget::resolution() const
{
    return myPrinter.resolution();
}

void QPrinterTarget::drawPicture(const QRectF &target, const Picture &picture)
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

void QPrinterTarget::newPage()
{
    if (!myPrinter.newPage())
        throw RuntimeException(QStringLiteral("The printer could not start a new page."));
}
