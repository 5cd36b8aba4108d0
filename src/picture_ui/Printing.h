#pragma once

#include "picture/Picture.h"
#include "picture/PrinterSetup.h"

#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <functional>

class QPrinter;
class QWidget;

/// Puts the page layout of `setup` and, when that printer still exists, its printer into `printer`.
void ApplyPrinterSetup(const PrinterSetup &setup, QPrinter &printer);

/// The page layout and the printer of `printer` (after its page-setup dialog), as a setup.
PrinterSetup PrinterSetupOf(const QPrinter &printer);

namespace Module1 {

/// Shows the page-setup dialog on the stored page setup; on OK keeps the new setup in myPrinterSetup
/// and stores it in the preference file ([PageSetup] Settings, base64 of its text). Afterwards
/// myPrinterSetup is never empty: without one, the default setup is kept whatever the answer.
/// @throws NilObjectException when a confirmed setup cannot be stored because myINI is empty.
void ShowPageSetup();

/// Where a picture of `picture` pixels is drawn on a page whose drawing area is `page` dots at
/// `resolution` dots per inch.
using PagePlacement = std::function<QRectF(QSize picture, QSizeF page, int resolution)>;

/// Prints `pic` at the place `place` gives it, once per copy chosen in the print dialog, each copy on
/// its own page, at no more than `maxResolution` dots per inch. Asks for the page setup first when none
/// is kept. A cancelled print dialog prints nothing.
/// @throws NilObjectException for no picture, RuntimeException when the printer fails, and what
///         `place` throws.
void PrintCopies(const Picture &pic, QWidget *win, int maxResolution, const PagePlacement &place);

/// Prints `pic` once per copy chosen in the print dialog, each copy on its own page, at no more than
/// `maxResolution` dots per inch: fitted to the page, or at 72 picture pixels to the inch. Asks for
/// the page setup first when none is kept. A cancelled print dialog prints nothing.
/// @throws NilObjectException for no picture, OutOfBoundsException for a maxResolution below 1 or a
///         fitted print on a page without room, RuntimeException when the printer fails.
void PrintImage(const Picture &pic, QWidget *win, int maxResolution, bool fitToPage);

} // namespace Module1
