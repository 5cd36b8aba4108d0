#include "JpegScanCoverage.h"

#include "JpegHeader.h"

#include <QBuffer>

#include <algorithm>
#include <optional>

JpegScanCoverage::JpegScanCoverage(int components, bool progressive)
    : myCarried(std::size_t(std::max(components, 0)), false), myProgressive(progressive)
{}

void JpegScanCoverage::TakeScan(std::span<const int> places, int spectralStart, int approximationHigh)
{
    if (myProgressive && (spectralStart != 0 || approximationHigh != 0))
        return;
    for (const int place : places) {
        if (place >= 0 && std::size_t(place) < myCarried.size())
            myCarried[std::size_t(place)] = true;
    }
}

bool JpegScanCoverage::CoversEveryComponent() const
{
    return std::all_of(myCarried.begin(), myCarried.end(), [](bool carried) { return carried; });
}

namespace {

// libjpeg-turbo's limit on the components of one scan.
constexpr int kMostInScan = 4;

/// The component ids of a frame header's `contents`; std::nullopt where their length is not that of its
/// components, or it has none.
std::optional<std::vector<int>> FrameIds(QByteArrayView contents)
{
    if (contents.size() < 6)
        return std::nullopt;
    const int count = uchar(contents[5]);
    if (count == 0 || contents.size() != 6 + 3 * count)
        return std::nullopt;
    std::vector<int> ids;
    for (int component = 0; component < count; ++component)
        ids.push_back(uchar(contents[6 + 3 * component]));
    return ids;
}

/// Tells `coverage` the scan whose header holds `contents`, in a frame whose components have `frameIds`;
/// false where libjpeg-turbo refuses the header: its length is not that of the scan's components, or an
/// entry names no component.
bool TakeScan(JpegScanCoverage &coverage, const std::vector<int> &frameIds, QByteArrayView contents)
{
    if (contents.isEmpty())
        return false;
    const int count = uchar(contents[0]);
    if (count < 1 || count > kMostInScan || contents.size() != 4 + 2 * count)
        return false;
    // libjpeg-turbo looks an entry's id up among the frame's first four components whose places in the
    // scan's own list are still empty: those from the entry's place on, as the list fills in order.
    const int looked = std::min(int(frameIds.size()), kMostInScan);
    int places[kMostInScan];
    for (int entry = 0; entry < count; ++entry) {
        const int id = uchar(contents[1 + 2 * entry]);
        int place = entry;
        while (place < looked && frameIds[std::size_t(place)] != id)
            ++place;
        if (place == looked || std::find(places, places + entry, place) != places + entry)
            return false;
        places[entry] = place;
    }
    const qsizetype parameters = 1 + 2 * count;
    coverage.TakeScan(std::span(places, std::size_t(count)), uchar(contents[parameters]),
                      uchar(contents[parameters + 2]) >> 4);
    return true;
}

} // namespace

bool JpegDataCoversEveryComponent(QByteArrayView data)
{
    QByteArray bytes = QByteArray::fromRawData(data.data(), data.size());
    QBuffer device(&bytes);
    if (!device.open(QIODevice::ReadOnly))
        return false;
    JpegMarkerWalk walk(device);
    if (!walk.Start())
        return false;
    std::vector<int> frameIds;
    std::optional<JpegScanCoverage> coverage;
    // Every way out but the scan that carries the last component leaves one uncarried.
    while (const std::optional<uchar> marker = walk.NextMarker()) {
        if (*marker == 0xD9 || *marker == 0xD8)
            return false;
        const std::optional<int> length = walk.ContentsLength(*marker);
        if (!length)
            return false;
        if (JpegMarkerWalk::IsFrameHeader(*marker) || *marker == 0xDA) {
            const std::optional<QByteArray> contents = walk.Bytes(*length);
            if (!contents)
                return false;
            if (*marker == 0xDA) {
                if (!coverage || !TakeScan(*coverage, frameIds, *contents))
                    return false;
                // Whatever follows is the decoder's to judge; a strip's data is not walked for nothing.
                if (coverage->CoversEveryComponent())
                    return true;
                continue;
            }
            std::optional<std::vector<int>> ids = FrameIds(*contents);
            if (coverage || !ids)
                return false;
            frameIds = std::move(*ids);
            coverage.emplace(int(frameIds.size()), JpegMarkerWalk::IsProgressive(*marker));
        } else if (!walk.Skip(*length)) {
            return false;
        }
    }
    return false;
}
