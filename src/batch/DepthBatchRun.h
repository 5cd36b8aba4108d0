#pragma once

#include "BatchLoop.h"
#include "BatchOutputName.h"
#include "picture/Picture.h"

#include <QString>

class BatchHost;

/// @brief Everything a depth-map batch run reads from its window.
struct DepthBatchSettings
{
    QString imageFolder; ///< the pictures; empty when none was chosen
    QString depthFolder; ///< the depth maps
    QString destination;
    int glassesCode = 0; ///< colour pair 0 to 4
    int depth = 7;       ///< depth slider 1 to 10
    bool scaleDepthmap = true;
    BatchNaming naming;
    /// Decode the next pair while the current one is converted and written. The files are the same
    /// either way; off only to compare against.
    bool overlap = true;
};

/// @brief What a run leaves behind: the last pair and result for the previews, and the files written.
struct DepthBatchResult : BatchRunOutcome
{
    Picture source;
    Picture depth;
    Picture image;
};

/// The first start check that fails, as its message (empty when the run may start). A folder that no
/// longer exists counts as not chosen.
QString DepthBatchStartCheck(const DepthBatchSettings &settings);

/// The anaglyph of one pair: the left-eye channels of every picture pixel moved sideways by the depth
/// at its place, the depth map stretched to the picture when asked. Nil when the pair cannot be converted.
Picture ConvertDepthBatchPair(const Picture &source, const Picture &depth, const DepthBatchSettings &settings);

/// One run: the k-th visible file of the image folder with the k-th visible file of the depth-map
/// folder, the depth-map folder's last item serving every picture left once it runs out; one pass per
/// item of the larger folder, each writing at most one file. A pair that does not decode or convert is
/// passed over without using a number. Never writes over an item of its source listings; a write that
/// fails, or an output that would replace a source item, ends the run with one stop message naming the
/// file.
DepthBatchResult RunDepthBatch(const DepthBatchSettings &settings, BatchHost &host, const Picture &previousSource = {},
                               const Picture &previousDepth = {}, const Picture &previousImage = {});
