/*
 * Prints a picture at its real size by scaling from its own resolution to the printer's. The
 * rectangle is worked out in a callback, once page and printer resolution are known.
 */
#include "CardPrinting.h"

#include "app/Exceptions.h"
#include "picture_ui/Printing.h"

QRectF PhysicalPrintRectangle(QSize picture, int sourceDpi, QSizeF page, int resolution)
{
    const double scale = double(resolution) / sourceDpi;
    const double width = picture.width() * scale;
    const double height = picture.height() * scale;
    // Centred only if smaller than the page both ways; otherwise it starts at the top left corner
    // at full size. 600 pixels at 300 dpi become 1200 at 600 dpi.
    if (width < page.width() && height < page.height())
        return {(page.width() - width) / 2, (page.height() - height) / 2, width, height};
    return {0, 0, width, height};
}

void PrintAtPhysicalSize(const Picture &pic, QWidget *win, int sourceDpi)
{
    // Checked before printing starts; it also rules out a zero divisor in the scale.
    if (sourceDpi < 72 || sourceDpi > 1200)
        throw OutOfBoundsException(QStringLiteral("The print resolution %1 is outside 72 to 1200.").arg(sourceDpi));
    Module1::PrintCopies(pic, win, sourceDpi, [sourceDpi](QSize picture, QSizeF page, int resolution) {
        return PhysicalPrintRectangle(picture, sourceDpi, page, resolution);
    });
}
