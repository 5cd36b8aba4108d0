#include "ColorRegion.h"

#include "picture/PixelRows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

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

size_t Region::size() const
{
    size_t count = 0;
    for (const std::vector<Run> &row : rows)
        for (const Run &run : row)
            count += size_t(run.last - run.first + 1);
    return count;
}

std::vector<QPoint> Region::Points() const
{
    std::vector<QPoint> points;
    for (size_t r = 0; r < rows.size(); ++r)
        for (const Run &run : rows[r])
            for (int x = run.first; x <= run.last; ++x)
                points.push_back(QPoint(x, top + int(r)));
    return points;
}

Region Grow(const Picture &picture, QPoint seed)
{
    if (picture.isNull() || !Inside(picture, seed.x(), seed.y()))
        return {};
    const Picture source = AsRgb32(picture);
    const int width = source.width();
    const int height = source.height();
    const QRgb reference = ColourAt(source, seed.x(), seed.y());
    std::vector<uint8_t> member(size_t(width) * size_t(height), 0);
    std::vector<std::vector<Run>> rows(static_cast<size_t>(height));
    struct Pending
    {
        int first, last, y;
    };
    std::vector<Pending> waiting;
    int top = seed.y(), bottom = seed.y();

    // Scanline filling: a run is marked the moment it is found, so every pixel is compared about once,
    // and only the rows above and below a run, one pixel wider on each side (corners connect), are
    // searched for new runs; pixels already taken are skipped a block at a time.
    const auto take = [&](int x, int y) {
        uint8_t *marks = member.data() + size_t(y) * width;
        const QRgb *pixels = ConstRow(source, y);
        const auto isFree = [&](int at) { return !marks[at] && (pixels[at] & 0x00FFFFFFu) == reference; };
        int first = x;
        int last = x;
        while (first > 0 && isFree(first - 1))
            --first;
        while (last + 1 < width && isFree(last + 1))
            ++last;
        std::memset(marks + first, 1, size_t(last - first + 1));
        rows[size_t(y)].push_back({first, last});
        waiting.push_back({first, last, y});
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        return last;
    };
    take(seed.x(), seed.y());
    while (!waiting.empty()) {
        const Pending run = waiting.back();
        waiting.pop_back();
        for (const int y : {run.y - 1, run.y + 1}) {
            if (y < 0 || y >= height)
                continue;
            const uint8_t *marks = member.data() + size_t(y) * width;
            const QRgb *pixels = ConstRow(source, y);
            const int end = std::min(run.last + 1, width - 1);
            int x = std::max(run.first - 1, 0);
            while (x <= end) {
                const void *open = std::memchr(marks + x, 0, size_t(end - x + 1));
                if (!open)
                    break;
                x = int(static_cast<const uint8_t *>(open) - marks);
                if ((pixels[x] & 0x00FFFFFFu) != reference) {
                    ++x;
                    continue;
                }
                // The pixel after a run is not free, so the search goes on past it.
                x = take(x, y) + 2;
            }
        }
    }
    Region region;
    region.top = top;
    region.rows.assign(std::make_move_iterator(rows.begin() + top), std::make_move_iterator(rows.begin() + bottom + 1));
    for (std::vector<Run> &runs : region.rows)
        std::sort(runs.begin(), runs.end(), [](const Run &a, const Run &b) { return a.first < b.first; });
    return region;
}

std::vector<QPoint> Outline(const Region &region)
{
    if (region.size() < 2)
        return {};
    // Only pixels on the region's convex outline can become vertices: every pixel of the top and the
    // bottom row (an edge there is horizontal) and the first and last pixel of every other row. The
    // others only take up places in the member list (ordered by y, then x), whose order breaks ties, so
    // each candidate keeps its place in the whole list as the march exchanges members.
    std::vector<QPoint> candidate;
    std::vector<size_t> place;
    std::unordered_map<size_t, size_t> candidateAt;
    const auto add = [&](QPoint p, size_t position) {
        candidateAt[position] = place.size();
        place.push_back(position);
        candidate.push_back(p);
    };
    size_t position = 0;
    const size_t last = region.rows.size() - 1;
    for (size_t r = 0; r <= last; ++r) {
        const int y = region.top + int(r);
        const std::vector<Run> &runs = region.rows[r];
        size_t count = 0;
        for (const Run &run : runs)
            count += size_t(run.last - run.first + 1);
        if (r == 0 || r == last) {
            for (const Run &run : runs)
                for (int x = run.first; x <= run.last; ++x)
                    add(QPoint(x, y), position++);
            continue;
        }
        if (count == 0)
            continue;
        add(QPoint(runs.front().first, y), position);
        if (count > 1)
            add(QPoint(runs.back().last, y), position + count - 1);
        position += count;
    }
    // Gift wrapping: from each vertex the candidate with the smallest direction not below the last
    // edge's; the earliest in the list wins a tie, and the closing edge wins a tie with any candidate.
    const QPoint first = candidate.front();
    std::vector<QPoint> outline{first};
    size_t i = 0;
    size_t current = 0;
    double b = 0.0;
    for (;;) {
        const QPoint v = candidate[current];
        double m = 360.0;
        size_t best = place.size();
        for (size_t c = 0; c < place.size(); ++c) {
            if (place[c] <= i)
                continue;
            const QPoint p = candidate[c];
            const double a = AngleValue(v.x(), v.y(), p.x(), p.y());
            if (Rounded(a) >= Rounded(b) && (a < m || (a == m && place[c] < place[best]))) {
                m = a;
                best = c;
            }
        }
        const double f = AngleValue(v.x(), v.y(), first.x(), first.y());
        if (Rounded(f) >= Rounded(b) && f <= m)
            break;
        // Nothing left to wrap to: the outline ends here rather than circling for ever.
        if (best == place.size())
            break;
        ++i;
        const size_t q = place[best];
        if (const auto displaced = candidateAt.find(i); displaced != candidateAt.end()) {
            place[displaced->second] = q;
            candidateAt[q] = displaced->second;
        } else {
            candidateAt.erase(q);
        }
        place[best] = i;
        candidateAt[i] = best;
        current = best;
        b = m;
        outline.push_back(candidate[best]);
    }
    if (outline.size() < 2)
        return {};
    return outline;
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
