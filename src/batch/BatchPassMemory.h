#pragma once

#include "picture_files/PictureBudget.h"

#include <QSize>

struct DualBatchSettings;
struct DepthBatchSettings;

// What one pass of a batch run holds at its peak, worked out from the sizes its files' headers declare
// before any of them is decoded: the run holds a share of the memory figure for all of it, so that
// nothing the pass makes is left to find the memory gone. Each figure is an upper bound of what the
// pass's work takes on top of what the run already held (the tests measure each kind's peak against it).

/// What writing a picture of `size` takes besides the picture, as a PNG file (`jpeg` false) or a JPEG
/// file: the encoded file is made whole in memory before it is written, as large as the pixels for a
/// picture that does not compress.
qint64 WritingBytes(QSize size, bool jpeg);

/// The size of the picture ConvertDualPair makes of views of `left` and `right`'s sizes with `settings`.
QSize DualResultSize(QSize left, QSize right, const DualBatchSettings &settings);

/// What ConvertDualPair of views of `left` and `right`'s sizes, already held, takes at its peak, and
/// then the writing of its picture in the run's format.
qint64 DualCombineBytes(QSize left, QSize right, const DualBatchSettings &settings, bool jpeg);

/// What ConvertDepthBatchPair of a picture of `picture`'s size and a depth map of `depth`'s size, both
/// held, takes at its peak, and then the writing of its picture in the run's format.
qint64 DepthConvertBytes(QSize picture, QSize depth, bool jpeg);

/// The decodes of the files `probes` give, each as a quiet load decodes it: nothing for a file that does
/// not decode or is over the budget, which the pass does not decode.
qint64 DecodesBytes(std::initializer_list<const PictureProbe *> probes);

/// Whether a quiet load of a file `probe` describes decodes it: it probed, within the budget.
bool DecodesQuietly(const PictureProbe &probe);
