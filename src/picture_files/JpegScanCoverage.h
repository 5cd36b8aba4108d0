#pragma once

#include <QByteArrayView>

#include <span>
#include <vector>

/// @brief Whether the scans of a JPEG picture, told one at a time, carry every component of its frame.
/// @note libjpeg-turbo says nothing of a component that no scan carries: its plane stays zero, and the
///       picture shows in wrong colours. In a sequential picture any scan of a component carries it. In a
///       progressive one, a component is carried by a scan that starts its DC coefficients (Ss = 0,
///       Ah = 0): later scans only refine it, and a picture without them shows every component, coarser.
///       Scans name components by id, and an id stands for the frame's first component of that id, as
///       libjpeg-turbo looks them up.
class JpegScanCoverage
{
public:
    /// For a frame whose components have the ids `frameIds`, in the frame header's order.
    JpegScanCoverage(std::span<const int> frameIds, bool progressive);

    /// Takes a scan of the components `scanIds`, whose spectral selection starts at `spectralStart` (Ss)
    /// and whose successive approximation's high bit is `approximationHigh` (Ah).
    void TakeScan(std::span<const int> scanIds, int spectralStart, int approximationHigh);

    /// Whether every component of the frame is carried by a scan taken so far.
    bool CoversEveryComponent() const;

private:
    std::vector<int> myIds;
    std::vector<bool> myCarried;
    bool myProgressive;
};

/// Whether every component of the frame of the JPEG stream `data` is carried by a scan (see
/// JpegScanCoverage) before its end marker or the end of the bytes. Walks the stream's markers from its
/// start marker, passing over the entropy-coded data of each scan, its stuffed bytes and restart markers,
/// and stops at the scan that carries the last component; tables may be missing, as in the abbreviated
/// streams of a TIFF file's JPEG strips. False where, before that scan, the markers break the order
/// every stream keeps, which libjpeg-turbo refuses too: the bytes do not begin with a start marker, a
/// scan or the end comes before the frame header, a second start marker or frame header comes, or a
/// frame or scan header is shorter or longer than its components.
/// @note Looks only at markers and headers: whether the data decodes is the decoder's to tell. Where the
///       decoder decodes a stream, the walk finds every component carried.
bool JpegDataCoversEveryComponent(QByteArrayView data);
