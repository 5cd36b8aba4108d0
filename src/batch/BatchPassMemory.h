#pragma once

#include "picture_files/PictureBudget.h"

#include <QSize>

struct DualBatchSettings;

// What one pass of a batch run holds at its peak, worked out from the sizes its files' headers declare
// before any of them is decoded: the run holds a share of the memory figure for all of it, so that
// nothing the pass makes is left to find the memory gone. Each figure is an upper bound of what the
// pass's work takes on top of what the run already held (the tests measure each kind's peak against it).

/// What writing a pass's picture takes besides the picture, as a PNG file (`jpeg` false) or a JPEG file:
/// the bands the encoders hold on the pool's threads, whatever the picture's size.
qint64 WritingBytes(bool jpeg);

/// The size of the picture ConvertDualPair makes of views of `left` and `right`'s sizes with `settings`.
QSize DualResultSize(QSize left, QSize right, const DualBatchSettings &settings);

/// What ConvertDualPair of views of `left` and `right`'s sizes, already held, takes at its peak, and
/// then the writing of its picture in the run's format.
qint64 DualCombineBytes(QSize left, QSize right, const DualBatchSettings &settings);

/// Whether a quiet load of a file `probe` describes decodes it: it probed, within the budget.
bool DecodesQuietly(const PictureProbe &probe);

/// The peak of a pass of two folders: the decodes of the files `left` and `right` describe, and their
/// combination and its file. `right` may describe a picture the run already holds (bytes 0). A file
/// that does not decode quietly is not decoded, and the pass then combines nothing.
qint64 DualFoldersPassPeak(const PictureProbe &left, const PictureProbe &right, const DualBatchSettings &settings);

/// The peak of a side-by-side pass: the decode of the picture, its halves, their combination and its file.
qint64 SideBySidePassPeak(const PictureProbe &whole, const DualBatchSettings &settings);

/// The peak of an MPO pass whose probe found views (`views`: both views' decodes, the larger view's
/// size): the views, the frame the second is laid on, their combination and its file.
qint64 MpoPassPeak(const PictureProbe &views, const DualBatchSettings &settings);

/// The peak of a sequential pass: the decode of the frame, its combination with the held left view of
/// `left`'s size and its file, and then the next left view, drawn while the result is held.
qint64 SequentialPassPeak(const PictureProbe &frame, QSize left, int glassesCode, bool jpeg);

/// The peak of a depth-map pass: the decodes of the picture and its depth map, the conversion and its file.
qint64 DepthPassPeak(const PictureProbe &picture, const PictureProbe &depth, bool jpeg);
