#include "ColorRegion.h"

#include "picture/PixelRows.h"

#include <cmath>
#include <cstdint>

namespace ColorRegion {

double AngleValue(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double s = std::abs(dx) + std::abs(dy);
    const double e = s == 0.0 ? 40.0 : dy / s;
    if (dx < 0)
        return 90.0 * (2.0 - e);
    if (dy < 0)
        return 90.0 * (4.0 + e);
    return 90.0 * e;
}

namespace {

bool Inside(const Picture &picture, int x, int y)
{
    return x >= 0 && y >= 0 && x < picture.width() && y < picture.height();
}

QRgb ColourAt(const Picture &picture, int x, int y)
{
    return ConstRow(picture, y)[x] & 0x00FFFFFFu;
}

/// Compared after rounding to ten decimal places, so that sums of thirds and the like tie as they should.
double Rounded(double value)
{
    return std::round(value * 1e10) / 1e10;
}

} // namespace

std::vector<QPoint> Grow(const Picture &picture, QPoint seed)
{
    if (picture.isNull() || !Inside(picture, seed.x(), seed.y()))
        return {};
    const Picture source = AsRgb32(picture);
    const int width = source.width();
    const int height = source.height();
    const QRgb reference = ColourAt(source, seed.x(), seed.y());
    std::vector<uint8_t> member(size_t(width) * size_t(height), 0);
    std::vector<QPoint> waiting{seed};
    member[size_t(seed.y()) * width + seed.x()] = 1;
    int top = seed.y(), bottom = seed.y();
    while (!waiting.empty()) {
        const QPoint at = waiting.back();
        waiting.pop_back();
        for (int dy = -1; dy <= 1; ++dy) {
            const int y = at.y() + dy;
            if (y < 0 || y >= height)
                continue;
            const QRgb *row = ConstRow(source, y);
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = at.x() + dx;
                if (x < 0 || x >= width)
                    continue;
                uint8_t &seen = member[size_t(y) * width + x];
                if (seen || (row[x] & 0x00FFFFFFu) != reference)
                    continue;
                seen = 1;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                waiting.push_back(QPoint(x, y));
            }
        }
    }
    std::vector<QPoint> region;
    for (int y = top; y <= bottom; ++y) {
        const uint8_t *row = member.data() + size_t(y) * width;
        for (int x = 0; x < width; ++x)
            if (row[x])
                region.push_back(QPoint(x, y));
    }
    return region;
}

std::vector<QPoint> Outline(const std::vector<QPoint> &region)
{
    if (region.size() < 2)
        return {};
    // Only pixels on the region's convex outline can become vertices: every pixel of the top and the
    // bottom row (an edge there is horizontal) and the first and last pixel of every other row.
    std::vector<QPoint> members;
    const int top = region.front().y();
    const int bottom = region.back().y();
    for (size_t i = 0; i < region.size(); ++i) {
        const QPoint p = region[i];
        const bool rowStart = i == 0 || region[i - 1].y() != p.y();
        const bool rowEnd = i + 1 == region.size() || region[i + 1].y() != p.y();
        if (p.y() == top || p.y() == bottom || rowStart || rowEnd)
            members.push_back(p);
    }
    // Gift wrapping: from each vertex the candidate with the smallest direction not below the last
    // edge's; the earliest wins a tie, and the closing edge wins a tie with any candidate.
    const size_t n = members.size();
    size_t i = 0;
    double b = 0.0;
    const QPoint first = members.front();
    for (;;) {
        const QPoint v = members[i];
        double m = 360.0;
        size_t q = n;
        for (size_t c = i + 1; c < n; ++c) {
            const double a = AngleValue(v.x(), v.y(), members[c].x(), members[c].y());
            if (Rounded(a) >= Rounded(b) && a < m) {
                m = a;
                q = c;
            }
        }
        const double f = AngleValue(v.x(), v.y(), first.x(), first.y());
        if (Rounded(f) >= Rounded(b) && f <= m)
            break;
        // Nothing left to wrap to: the outline ends here rather than circling forever.
        if (q == n)
            break;
        ++i;
        std::swap(members[i], members[q]);
        b = m;
    }
    members.resize(i + 1);
    if (members.size() < 2)
        return {};
    return members;
}

std::optional<SelectionClass> RegionSelection(const Picture &picture, QPoint seed)
{
    const std::vector<QPoint> outline = Outline(Grow(picture, seed));
    if (outline.empty())
        return std::nullopt;
    SelectionClass polygon;
    for (const QPoint &p : outline)
        polygon.Append(p.x(), p.y());
    polygon.AddtoSelection = true;
    return polygon;
}

Picture TraceOutline(const Picture &picture, QPoint start)
{
    if (picture.isNull() || !Inside(picture, start.x(), start.y()))
        return picture;
    Picture result = AsRgb32(picture).copy();
    const int width = result.width();
    const QRgb c = ColourAt(result, start.x(), start.y());
    const auto isC = [&](int x, int y) { return Inside(result, x, y) && ColourAt(result, x, y) == c; };
    int x = start.x();
    int y = start.y();
    while (isC(x, y - 1))
        --y;
    const QPoint s(x, y);
    // The move rule keeps no memory, so a position met twice means the walk would circle for ever.
    std::vector<uint8_t> visited(size_t(width) * size_t(result.height()), 0);
    const auto step = [&] {
        if (isC(x, y - 1))
            --y;
        else if (isC(x + 1, y))
            ++x;
        else if (isC(x, y + 1))
            ++y;
        else
            --x;
    };
    step();
    while (QPoint(x, y) != s && Inside(result, x, y)) {
        uint8_t &seen = visited[size_t(y) * width + x];
        if (seen)
            break;
        seen = 1;
        step();
        if (!Inside(result, x, y))
            break;
        reinterpret_cast<QRgb *>(result.scanLine(y))[x] = qRgb(255, 0, 0);
    }
    return result;
}

} // namespace ColorRegion
