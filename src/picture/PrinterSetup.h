#pragma once

#include <QPageLayout>
#include <QString>

#include <optional>

/// @brief The page setup every print uses: the page layout (standard page size or a custom size,
///        orientation, units, margins) and the printer's name, with a text form that survives a
///        restart through the preference file.
/// @note A new setup is the platform's default: it names neither a page nor a printer, so a printer
///       keeps its own defaults. The text form is ours and plain ASCII (the printer name is
///       percent-encoded); it is one header line followed by key=value lines:
///       @code
///       QuendrelPageSetup 1
///       printer=Office%20Laser
///       page=A4                 (or custom=<width>x<height>, in the units below)
///       units=mm                (mm, pt, in, pica, didot, cicero)
///       orientation=portrait    (or landscape)
///       margins=10,12.5,10,12.5 (left, top, right, bottom, in the units above)
///       @endcode
class PrinterSetup
{
public:
    PrinterSetup() = default;
    PrinterSetup(std::optional<QPageLayout> pageLayout, QString printerName)
        : myPageLayout(std::move(pageLayout)), myPrinterName(std::move(printerName))
    {}

    /// The whole setup as text.
    QString SetupString() const;
    /// Takes the setup from its text. A text that does not parse changes nothing and gives false.
    bool setSetupString(const QString &text);

    /// The page layout; none when the printer's own default is meant.
    const std::optional<QPageLayout> &pageLayout() const { return myPageLayout; }
    /// The printer's name; empty for the default printer or a file.
    const QString &printerName() const { return myPrinterName; }

private:
    std::optional<QPageLayout> myPageLayout;
    QString myPrinterName;
};
