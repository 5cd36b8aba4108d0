/*
 * Picks the target for a print job: what the installed factory makes, or else a QPrinterTarget.
 */
#include "PrintTarget.h"

#include "QPrinterTarget.h"

namespace {

PrintTarget::Factory &InstalledFactory()
{
    static PrintTarget::Factory factory;
    return factory;
}

} // namespace

std::unique_ptr<PrintTarget> PrintTarget::ForPrinter(QPrinter &printer)
{
    if (const Factory &factory = InstalledFactory())
        return factory(printer);
    // The target keeps a reference, so `printer` must outlive it.
    return std::make_unique<QPrinterTarget>(printer);
}

PrintTarget::Factory PrintTarget::SetFactory(Factory factory)
{
    return std::exchange(InstalledFactory(), std::move(factory));
}
