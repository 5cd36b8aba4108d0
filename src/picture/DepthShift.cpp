/*
 * Turns a depth-map pixel's channel sum into a signed sideways shift, and tabulates it for every
 * sum at one depth.
 */
#include "DepthShift.h"

#include "app/Exceptions.h"

int DepthShift(int sum, int depth)
{
    const int largest = 2 * depth;
    const int d = int(double(sum) / 3.0);
    const double step = 255.0 / double(largest + 1);
    // At depth 1, sum 384 gives d = 128 and step = 85, so the shift is 1 - 2 = -1.
    return int(double(d) / step) - largest;
}

DepthShiftTable MakeDepthShiftTable(int depth)
{
    if (depth < kMinDepthSlider || depth > kMaxDepthSlider)
        throw OutOfBoundsException(QStringLiteral("depth slider outside 1 to 10"));
    DepthShiftTable table{};
    for (int sum = 0; sum < int(table.size()); ++sum)
        table[sum] = std::int8_t(DepthShift(sum, depth));
    return table;
}
