// Reads arbitrary text as a stored page setup. A text that parses must give a setup whose own text
// parses again to the same text; one that does not parse must leave the setup as it was.
#include "picture/PrinterSetup.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    PrinterSetup setup;
    const QString before = setup.SetupString();
    if (!setup.setSetupString(text)) {
        if (setup.SetupString() != before)
            std::abort();
        return 0;
    }
    const QString written = setup.SetupString();
    PrinterSetup again;
    if (!again.setSetupString(written) || again.SetupString() != written)
        std::abort();
    return 0;
}
