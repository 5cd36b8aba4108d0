#pragma once

#include "BatchLoop.h"
#include "picture/Picture.h"

#include <QString>

class BatchHost;

/// @brief Everything a sequential-frames run reads from its window.
struct SequentialBatchSettings
{
    QString source; ///< the folder of frames; empty when none was chosen
    QString destination;
    int glassesCode = 0; ///< 0 to 8
    bool jpeg = false;
    /// 1-based position of the first frame of the first pair that loads (1 to 3), from the picker.
    int startIndex = 1;
    /// Decode the next frame while the current pair is combined and written. The files are the same
    /// either way; off only to compare against.
    bool overlap = true;
};

/// @brief The picker's search for the first pair of consecutive frames that load.
struct SequentialPick
{
    int startIndex = 0; ///< 1 to 3; 0 when the folder was refused
    Picture left;
    Picture right;
    QString message; ///< why the folder was refused (empty when it was accepted)
    int icon = 0;
};

/// Looks at the first four items of `folder` (hidden items and subfolders count, and simply do not
/// load) for a pair (1, 2), (2, 3) or (3, 4) that both decode.
SequentialPick PickSequentialFrames(const QString &folder);

/// @brief What a run leaves behind: the last pair and result for the previews, and the files written.
struct SequentialBatchResult : BatchRunOutcome
{
    Picture left;
    Picture right;
    Picture image;
};

/// The first start check that fails, as its message (empty when the run may start). A folder that no
/// longer exists counts as not chosen.
QString SequentialBatchStartCheck(const SequentialBatchSettings &settings);

/// One run: every frame from the one after the start frame on is paired with the frame before it and
/// their combination written as "New Image NNNNN". The start frame is read again at every run, so that
/// a second run pairs the same frames as the first. The left view keeps the start frame's size: a later
/// frame is cut at its edges, and where it is smaller the rest is white. An item that does not decode,
/// or a pair that cannot be combined, is passed over without using a number. A write that fails, or an
/// output that would replace a source item, ends the run with one stop message naming the file.
SequentialBatchResult RunSequentialBatch(const SequentialBatchSettings &settings, BatchHost &host,
                                         const Picture &previousLeft = {}, const Picture &previousRight = {},
                                         const Picture &previousImage = {});

/// The left view that `frame` gives on a picture of `size`: the frame at (0, 0), cut at the edges, white
/// where it does not reach; in 32 bits whatever the frame's format. The frame itself when it already is
/// that picture.
Picture SequentialLeftView(const Picture &frame, QSize size);
