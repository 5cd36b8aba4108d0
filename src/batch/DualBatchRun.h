#pragma once

#include "BatchLoop.h"
#include "BatchOutputName.h"
#include "picture/Picture.h"

#include <QString>

class BatchHost;

/// @brief Where the pairs of a dual batch run come from; the value is the row of the source menu.
enum class DualSource : int
{
    DualFolders = 0, ///< the n-th item of a left folder with the n-th of a right folder
    MpoFiles = 1,    ///< each MPO file of one folder, split into its two views
    SideBySide = 2,  ///< each picture of one folder, cut into a left and a right half
};

/// @brief Everything a dual batch run reads from its window.
struct DualBatchSettings
{
    DualSource source = DualSource::DualFolders;
    QString leftFolder;  ///< the left, MPO or side-by-side folder; empty when none was chosen
    QString rightFolder; ///< the right folder (DualFolders only)
    QString destination;
    int glassesCode = 0; ///< 0 to 8
    bool blackWhite = false;
    bool doubleWidth = false;
    BatchNaming naming;
    /// Decode the next pair while the current one is combined and written. The files are the same
    /// either way; off only to compare against.
    bool overlap = true;
};

/// @brief What a run leaves behind: the last pair and result for the previews, and the files written.
struct DualBatchResult : BatchRunOutcome
{
    Picture left;
    Picture right;
    Picture image;
};

/// The first start check that fails, as its message (empty when the run may start). A folder that no
/// longer exists counts as not chosen.
QString DualBatchStartCheck(const DualBatchSettings &settings);

/// The new picture of a pair: both views in 32 bits, made black and white and double width when asked,
/// combined by the glasses code. Nil when the combination failed.
Picture ConvertDualPair(const Picture &left, const Picture &right, const DualBatchSettings &settings);

/// The two halves of a side-by-side picture, each half its width (truncated) and its whole height; the
/// right half ends at the right edge. Nil halves for a picture narrower than 2 pixels.
std::pair<Picture, Picture> SplitSideBySide(const Picture &picture);

/// One run: start checks (their message through `host`), then one pass per source item, each writing
/// at most one file. Never writes over an item of its source listings; a write that fails, or an
/// output that would replace a source item, ends the run with one stop message naming the file.
DualBatchResult RunDualBatch(const DualBatchSettings &settings, BatchHost &host, const Picture &previousLeft = {},
                             const Picture &previousRight = {}, const Picture &previousImage = {});
