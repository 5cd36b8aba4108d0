#include "GifRows.h"

#include <algorithm>

namespace {

struct Pass
{
    int first;
    int step;
};

constexpr Pass kPasses[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};

/// The rows of a frame of `height` rows in `pass`.
int RowsInPass(const Pass &pass, int height)
{
    return height > pass.first ? (height - pass.first + pass.step - 1) / pass.step : 0;
}

/// The data rows of a frame of `height` rows up to and with the last that stands for a row above `rows`.
int DataRowsToShow(int rows, int height, bool interlaced)
{
    if (!interlaced || rows == 0)
        return rows;
    int before = 0;
    int needed = 0;
    for (const Pass &pass : kPasses) {
        if (rows > pass.first)
            needed = before + (rows - 1 - pass.first) / pass.step + 1;
        before += RowsInPass(pass, height);
    }
    return needed;
}

} // namespace

GifRowPlan GifRowPlanOf(const GifFirstPicture &first)
{
    GifRowPlan plan;
    const QRect &frame = first.frame;
    plan.canvas = QSize(first.screen.width() > 0 ? first.screen.width() : frame.left() + frame.width(),
                        first.screen.height() > 0 ? first.screen.height() : frame.top() + frame.height());
    plan.shown = frame.intersected(QRect(QPoint(0, 0), plan.canvas));
    if (plan.shown.isEmpty())
        return plan;
    plan.rowsDecoded = DataRowsToShow(plan.shown.height(), frame.height(), first.interlaced);
    plan.pixelsDecoded = qint64(plan.rowsDecoded) * frame.width();
    return plan;
}

int GifFrameRow(int dataRow, int height, bool interlaced)
{
    if (!interlaced)
        return dataRow;
    for (const Pass &pass : kPasses) {
        const int rows = RowsInPass(pass, height);
        if (dataRow < rows)
            return pass.first + dataRow * pass.step;
        dataRow -= rows;
    }
    return -1;
}
