#include "JpegScanCoverage.h"

#include <algorithm>
#include <cstring>
#include <optional>

JpegScanCoverage::JpegScanCoverage(std::span<const int> frameIds, bool progressive)
    : myIds(frameIds.begin(), frameIds.end()), myCarried(frameIds.size(), false), myProgressive(progressive)
{}

void JpegScanCoverage::TakeScan(std::span<const int> scanIds, int spectralStart, int approximationHigh)
{
    if (myProgressive && (spectralStart != 0 || approximationHigh != 0))
        return;
    for (const int id : scanIds) {
        const auto found = std::find(myIds.begin(), myIds.end(), id);
        if (found != myIds.end())
            myCarried[std::size_t(found - myIds.begin())] = true;
    }
}

bool JpegScanCoverage::CoversEveryComponent() const
{
    return std::all_of(myCarried.begin(), myCarried.end(), [](bool carried) { return carried; });
}

namespace {

bool IsFrameHeader(uchar marker)
{
    // SOF0 to SOF15, less DHT, JPG and DAC, which share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool IsProgressive(uchar marker)
{
    // SOF2, SOF6, SOF10 and SOF14.
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

/// @brief Reads a JPEG stream's markers and segments in order, as libjpeg-turbo's marker reader does.
class MarkerWalk
{
public:
    explicit MarkerWalk(QByteArrayView data) : myData(data) {}

    /// Whether the stream begins with its start marker, which libjpeg-turbo wants as its first two bytes;
    /// passes over it.
    bool Start()
    {
        if (myData.size() < 2 || uchar(myData[0]) != 0xFF || uchar(myData[1]) != 0xD8)
            return false;
        myAt = 2;
        return true;
    }

    /// The next marker's code; std::nullopt where the bytes end first. Passes over whatever stands
    /// between, as the decoder does: a scan's entropy-coded data, in which FF 00 is a stuffed byte and
    /// restart markers stand alone, stray bytes, and fill bytes.
    std::optional<uchar> NextMarker()
    {
        for (;;) {
            const void *found = std::memchr(myData.data() + myAt, 0xFF, std::size_t(myData.size() - myAt));
            if (!found)
                return std::nullopt;
            myAt = static_cast<const char *>(found) - myData.data() + 1;
            while (myAt < myData.size() && uchar(myData[myAt]) == 0xFF)
                ++myAt;
            if (myAt >= myData.size())
                return std::nullopt;
            const uchar code = uchar(myData[myAt++]);
            const bool standsAlone = code == 0x00 || code == 0x01 || (code >= 0xD0 && code <= 0xD7);
            if (!standsAlone)
                return code;
        }
    }

    /// The contents of the segment whose marker was just read, past its length; std::nullopt where the
    /// bytes end first. A length under 2, which counts less than itself, gives no contents.
    std::optional<QByteArrayView> Segment()
    {
        if (myData.size() - myAt < 2)
            return std::nullopt;
        const qsizetype length = (qsizetype(uchar(myData[myAt])) << 8) | uchar(myData[myAt + 1]);
        const qsizetype contents = std::max<qsizetype>(length - 2, 0);
        myAt += 2;
        if (myData.size() - myAt < contents)
            return std::nullopt;
        const QByteArrayView segment = myData.sliced(myAt, contents);
        myAt += contents;
        return segment;
    }

private:
    QByteArrayView myData;
    qsizetype myAt = 0;
};

/// The component ids of a frame header's `contents`; std::nullopt where their length is not that of its
/// components.
std::optional<std::vector<int>> FrameIds(QByteArrayView contents)
{
    if (contents.size() < 6)
        return std::nullopt;
    const int count = uchar(contents[5]);
    if (contents.size() != 6 + 3 * count)
        return std::nullopt;
    std::vector<int> ids;
    for (int component = 0; component < count; ++component)
        ids.push_back(uchar(contents[6 + 3 * component]));
    return ids;
}

/// Tells `coverage` the scan whose header holds `contents`; false where their length is not that of the
/// scan's components.
bool TakeScan(JpegScanCoverage &coverage, QByteArrayView contents)
{
    // libjpeg-turbo's limit on the components of one scan.
    constexpr int kMostInScan = 4;
    if (contents.isEmpty())
        return false;
    const int count = uchar(contents[0]);
    if (count < 1 || count > kMostInScan || contents.size() != 4 + 2 * count)
        return false;
    int ids[kMostInScan];
    for (int component = 0; component < count; ++component)
        ids[component] = uchar(contents[1 + 2 * component]);
    const qsizetype parameters = 1 + 2 * count;
    coverage.TakeScan(std::span(ids, std::size_t(count)), uchar(contents[parameters]),
                      uchar(contents[parameters + 2]) >> 4);
    return true;
}

} // namespace

bool JpegDataCoversEveryComponent(QByteArrayView data)
{
    MarkerWalk walk(data);
    if (!walk.Start())
        return false;
    std::optional<JpegScanCoverage> coverage;
    while (const std::optional<uchar> marker = walk.NextMarker()) {
        if (*marker == 0xD9)
            break;
        if (*marker == 0xD8)
            return false;
        const std::optional<QByteArrayView> contents = walk.Segment();
        if (!contents)
            break;
        if (IsFrameHeader(*marker)) {
            const std::optional<std::vector<int>> ids = FrameIds(*contents);
            if (coverage || !ids)
                return false;
            coverage.emplace(*ids, IsProgressive(*marker));
        } else if (*marker == 0xDA) {
            if (!coverage || !TakeScan(*coverage, *contents))
                return false;
            // Whatever follows is the decoder's to judge; a strip's data is not walked for nothing.
            if (coverage->CoversEveryComponent())
                return true;
        }
    }
    return coverage && coverage->CoversEveryComponent();
}
