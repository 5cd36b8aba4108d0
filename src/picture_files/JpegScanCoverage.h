#pragma once

#include <QByteArrayView>

#include <span>
#include <vector>

/// @brief Whether the scans of a JPEG picture, told one at a time, carry every component of its frame.
/// @note libjpeg-turbo says nothing of a component that no scan carries: its plane stays zero, and the
///       picture shows in wrong colours. In a sequential picture any scan of a component carries it. In a
///       progressive one, a component is carried by a scan that starts its DC coefficients (Ss = 0,
///       Ah = 0): later scans only refine it, and a picture without them shows every component, coarser.
///       Scans are told by the places of their components in the frame, not by ids: components may share
///       an id, and which of them a scan names is libjpeg-turbo's choice (see JpegDataCoversEveryComponent).
class JpegScanCoverage
{
public:
    /// For a frame of `components` components.
    JpegScanCoverage(int components, bool progressive);

    /// Takes a scan of the frame's components at `places` (from 0, in the frame header's order), whose
    /// spectral selection starts at `spectralStart` (Ss) and whose successive approximation's high bit is
    /// `approximationHigh` (Ah).
    void TakeScan(std::span<const int> places, int spectralStart, int approximationHigh);

    /// Whether every component of the frame is carried by a scan taken so far.
    bool CoversEveryComponent() const;

private:
    std::vector<bool> myCarried;
    bool myProgressive;
};

/// Whether every component of the frame of the JPEG stream `data` is carried by a scan (see
/// JpegScanCoverage) before its end marker or the end of the bytes. Walks the stream's markers from its
/// start marker (see JpegMarkerWalk), passing over the entropy-coded data of each scan, and stops at the
/// scan that carries the last component; tables may be missing, as in the abbreviated streams of a TIFF
/// file's JPEG strips. A scan names its components by id, which the walk finds in the frame as
/// libjpeg-turbo does: for a scan's n-th entry, the first component of that id among the frame's first
/// four, from its n-th on. Components that share an id are thus each carried by an interleaved scan of
/// them all, and only the first of them by scans of one component.
/// False where, before that scan, the stream breaks what libjpeg-turbo requires of it: the bytes do not
/// begin with a start marker, a scan or the end comes before the frame header, a second start marker or
/// frame header comes, a frame or scan header is shorter or longer than its components, a segment's
/// length counts less than itself, or a scan names an id that the walk finds no component for, or the
/// same component twice.
/// @note Looks only at markers and headers: whether the data decodes is the decoder's to tell. Where the
///       decoder decodes a stream, the walk finds every component carried.
bool JpegDataCoversEveryComponent(QByteArrayView data);
