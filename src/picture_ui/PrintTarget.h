#pragma once

#include "picture/Picture.h"

#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>

class QPrinter;

/// @brief Where printed pages go: a page of a known size and resolution that pictures are drawn on.
/// @note PrintImage asks ForPrinter for the target of the printer the user confirmed; tests install a
///       factory that records the pages instead of printing them.
class PrintTarget
{
public:
    using Factory = std::function<std::unique_ptr<PrintTarget>(QPrinter &printer)>;

    virtual ~PrintTarget() = default;

    /// The page's drawing area in dots of the page's resolution.
    virtual QSizeF pageSize() const = 0;
    /// The page's resolution in dots per inch.
    virtual int resolution() const = 0;
    /// Draws the whole of `picture` scaled into `target` (in dots, from the drawing area's corner).
    virtual void drawPicture(const QRectF &target, const Picture &picture) = 0;
    /// Ends the current page and starts the next.
    virtual void newPage() = 0;

    /// The target that prints on `printer`: the installed factory's, or the printer itself.
    static std::unique_ptr<PrintTarget> ForPrinter(QPrinter &printer);
    /// Installs `factory` (an empty one restores the printer itself) and gives back the one it replaces.
    static Factory SetFactory(Factory factory);
};
