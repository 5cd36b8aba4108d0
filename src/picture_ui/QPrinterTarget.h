#pragma once

#include "PrintTarget.h"

#include <QPainter>

/// @brief Prints on a QPrinter. The job starts with the first picture drawn, so that nothing is
///        printed when the caller gives up before drawing, and ends when the target is destroyed.
class QPrinterTarget : public PrintTarget
{
public:
    explicit QPrinterTarget(QPrinter &printer);

    QSizeF pageSize() const override;
    int resolution() const override;
    /// @throws RuntimeException when the printer cannot start the job.
    void drawPicture(const QRectF &target, const Picture &picture) override;
    /// @throws RuntimeException when the printer cannot start another page.
    void newPage() override;

private:
    QPrinter &myPrinter;
    QPainter myPainter;
};
