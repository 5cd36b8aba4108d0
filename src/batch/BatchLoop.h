#pragma once

#include "BatchFolder.h"
#include "BatchOutputName.h"
#include "BatchOutputWriter.h"
#include "picture/Picture.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class BatchHost;

/// @brief What every batch run leaves behind besides its pictures.
struct BatchRunOutcome
{
    bool started = false; ///< false when a start check refused the run
    QStringList written;  ///< full paths, in the order written
};

/// @brief The files one pass of a run works on, worked out from the folder listings alone: where each
///        folder's search stops does not depend on what the files hold, so every pass is known before the
///        first file is decoded.
struct BatchPass
{
    int number = 0;       ///< the pass's progress value
    bool hasItem = false; ///< the source folder has an item at the pass's position
    BatchFolderItem item;
    bool hasPartner = false; ///< a file of the second folder goes with the item (a right view, a depth map)
    BatchFolderItem partner;
};

/// What goes with the items left once the partners' folder has run out.
enum class PartnerAfterRunOut
{
    None, ///< no partner: the run keeps what it has
    Last, ///< the folder's last item
};

/// The passes of a run that pairs the n-th item of `items` with the n-th of `partners` (empty when the
/// run has no second folder), one pass per position up to `count`: each folder's search passes over the
/// items that are not usable, on its own side only.
std::vector<BatchPass> PlanPairedPasses(const QList<BatchFolderItem> &items, const QList<BatchFolderItem> &partners,
                                        int count, PartnerAfterRunOut afterRunOut);

/// @brief The pictures decoded for one pass, nil where a file did not decode or was not read: the item's
///        picture (or the left half of a side-by-side picture) and its partner (or the right half).
struct DecodedPair
{
    Picture first;
    Picture second;
};

/// @brief What a pass decodes and takes, worked out from its files' headers before any is decoded.
struct PassPlan
{
    QHash<QString, PictureProbe> probes; ///< each file the pass decodes, by path
    /// The most memory the pass's work holds at once on top of what the run holds before it: its
    /// pictures, halves, working copies, result and the file's writing (see BatchPassMemory.h).
    qint64 peak = 0;
};

/// @brief The decoding of a pass as work for the thread pool, one piece per file, so that both files of
///        a pair decode at once without either piece waiting on the pool for the other.
struct PassDecodeWork
{
    std::function<DecodedPair()> first; ///< none: the pass decodes nothing ahead
    std::function<Picture()> second;    ///< none: the first piece gives the whole pair
};

/// @brief The loop every batch run goes through: its start check, the listing of its folders, the running
///        look, its passes with the next pass's files decoded ahead, the pause after each pass where a
///        Cancel press or a close is seen, the idle look again, and the note naming the pictures passed
///        over for their size.
/// @note Each kind of run supplies only what is its own: its start check, its passes, how a pass's
///       files decode, what a pass takes at its peak, and what a pass makes of them. Decoding, combining
///       and writing go on the thread pool while the host awaits them, so that a window stays live.
/// @note Before a pass decodes anything it holds a share of the memory figure (see DecodeMemory) for
///       its whole peak, given back once its file is written. Where the share cannot be had beside the
///       previous pass's pictures, those are let go first; a pass whose peak does not fit the memory even
///       then is passed over, named in the note. The decoding of the next pass starts once the current
///       pass has taken its pictures, and only where its share fits beside what the current pass still
///       holds; otherwise it waits for its turn: decoding ahead never costs a pass that fits alone.
class BatchLoop
{
public:
    BatchLoop(BatchHost &host, BatchRunOutcome &outcome, const QString &destination, BatchNaming naming);
    virtual ~BatchLoop() = default;

    void Run();

protected:
    struct Listing
    {
        int count = 0; ///< the progress bar's steps, plus one
        std::vector<BatchPass> passes;
    };

    /// The first start check that fails, as its message; empty when the run may start.
    virtual QString StartCheck() const = 0;
    /// Lists the source folders, counting their items as sources with myWriter, and plans the passes.
    virtual Listing List() = 0;
    /// The pause after the running look, in milliseconds.
    virtual int StartPause() const { return 500; }
    virtual bool DecodesAhead() const = 0;
    /// Work before the first pass, once the passes are about to begin.
    virtual void BeforePasses() {}
    /// Probes the files of `pass` and works out its peak; run on the thread pool.
    virtual PassPlan Plan(const BatchPass &pass) = 0;
    /// Lets go of the pictures of the passes before `next` that `next` does not use, in the run and in
    /// the previews, for the memory they hold.
    virtual void LetGoBefore(const BatchPass &next) = 0;
    /// The decoding of `pass`, run on the thread pool when its files were not decoded ahead.
    virtual DecodedPair DecodeInTurn(const BatchPass &pass, const PassPlan &plan) = 0;
    virtual PassDecodeWork DecodeAhead(const BatchPass &pass, const PassPlan &plan) = 0;
    /// Makes the pass's pictures the run's; true when the pass has something to output. The run lets go
    /// of the previous pass's pictures here.
    virtual bool Take(const BatchPass &pass, const DecodedPair &decoded, const PassPlan &plan) = 0;
    /// Makes and writes the pass's output; false when the run must stop.
    virtual bool Output(const BatchPass &pass, const DecodedPair &decoded) = 0;

    /// A file's picture within its pass's share, decoded by the header `plan` probed: nil where it does
    /// not decode, is over the budget (noted as passed over) or asks for more than its probe did.
    Picture Load(const QString &path, const PassPlan &plan);
    /// Two files' pictures decoded at once, each as Load gives it.
    DecodedPair LoadPair(const QString &first, const QString &second, const PassPlan &plan);

    BatchHost &myHost;
    BatchOutputWriter myWriter;
    OversizedItems myOversized;

private:
    void RunPasses(const std::vector<BatchPass> &passes);
    /// The share of `pass` taken in its turn, the previous pass's pictures let go where they are in the
    /// way; an empty share where the pass does not fit even then.
    std::optional<MemoryReservation> ShareInTurn(const BatchPass &pass, const PassPlan &plan);

    BatchRunOutcome &myOutcome;
};
