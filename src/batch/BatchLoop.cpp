#include "BatchLoop.h"

#include "BatchHost.h"
#include "PoolWork.h"

#include "picture_files/PictureFileIO.h"

#include <exception>
#include <utility>

namespace {

/// @brief The decoding of a pass started ahead on the thread pool; let go unfinished (a throw, a stop),
///        it is waited for before the run can go.
struct AheadDecoding
{
    PoolWork<DecodedPair> first;
    PoolWork<Picture> second;

    static AheadDecoding Start(BatchHost &host, PassDecodeWork work)
    {
        AheadDecoding decoding;
        if (work.first)
            decoding.first = PoolWork<DecodedPair>(host, std::move(work.first));
        if (work.second)
            decoding.second = PoolWork<Picture>(host, std::move(work.second));
        return decoding;
    }

    /// The decoded pair, once the host has awaited it.
    DecodedPair Take()
    {
        if (!first.Holds()) {
            second.Await();
            return {};
        }
        DecodedPair decoded = first.Result();
        if (second.Holds())
            decoded.second = second.Result();
        return decoded;
    }

    void Await()
    {
        first.Await();
        second.Await();
    }
};

} // namespace

std::vector<BatchPass> PlanPairedPasses(const QList<BatchFolderItem> &items, const QList<BatchFolderItem> &partners,
                                        int count, PartnerAfterRunOut afterRunOut)
{
    std::vector<BatchPass> passes;
    int itemIndex = 1;
    int partnerIndex = 1;
    // A search that ends at a folder's last position ends the run once that side moves past it.
    for (int number = 1; number <= count && itemIndex <= count && partnerIndex <= count; ++number) {
        BatchPass pass;
        pass.number = number;
        if (itemIndex <= items.size()) {
            pass.hasItem = true;
            itemIndex = FindUsableItem(items, itemIndex);
            pass.item = items[itemIndex - 1];
            if (partnerIndex <= partners.size())
                partnerIndex = FindUsableItem(partners, partnerIndex);
            else if (afterRunOut == PartnerAfterRunOut::Last)
                partnerIndex = int(partners.size());
            if (partnerIndex >= 1 && partnerIndex <= partners.size()) {
                pass.hasPartner = true;
                pass.partner = partners[partnerIndex - 1];
            }
        }
        passes.push_back(pass);
        ++itemIndex;
        ++partnerIndex;
    }
    return passes;
}

BatchLoop::BatchLoop(BatchHost &host, BatchRunOutcome &outcome, const QString &destination, BatchNaming naming)
    : myHost(host), myWriter(destination, naming), myOutcome(outcome)
{}

void BatchLoop::Run()
{
    if (const QString problem = StartCheck(); !problem.isEmpty()) {
        myHost.Message(problem, 0);
        return;
    }
    myOutcome.started = true;
    const Listing listing = List();
    myHost.BeginRun();
    // A run that throws (memory runs out, a fault of the system) still gives the window back its idle look:
    // left running, it would refuse every later start and could never close for good.
    struct EndOnThrow
    {
        BatchHost &host;
        int thrownBefore = std::uncaught_exceptions();
        ~EndOnThrow()
        {
            if (std::uncaught_exceptions() > thrownBefore)
                host.EndRun();
        }
    } endOnThrow{myHost};
    myHost.Yield(StartPause());
    if (listing.count >= 1) {
        myHost.SetProgressMaximum(listing.count - 1);
        myHost.ClearCancel();
        BeforePasses();
        RunPasses(listing.passes);
    }
    myHost.ClearCancel();
    myHost.UpdateProgress(0);
    myHost.EndRun();
    myOutcome.written = myWriter.Written();
    if (const QString note = myOversized.Note(); !note.isEmpty())
        myHost.Message(note, 0);
}

void BatchLoop::RunPasses(const std::vector<BatchPass> &passes)
{
    const bool ahead = DecodesAhead();
    AheadDecoding next;
    if (ahead && !passes.empty())
        next = AheadDecoding::Start(myHost, DecodeAhead(passes.front()));
    for (size_t i = 0; i < passes.size(); ++i) {
        const DecodedPair decoded = ahead ? next.Take() : AwaitOnPool(myHost, [&] { return DecodeInTurn(passes[i]); });
        const bool outputs = Take(passes[i], decoded);
        if (ahead)
            next = i + 1 < passes.size() ? AheadDecoding::Start(myHost, DecodeAhead(passes[i + 1])) : AheadDecoding();
        if (outputs && !Output(passes[i], decoded))
            break;
        myHost.Yield(100);
        if (myHost.CancelRequested())
            break;
    }
    // A pair decoded ahead for a pass that will not come is let go once its decoding is over; on a throw,
    // `next` cancels it if it has not begun.
    next.Await();
}

Picture BatchLoop::Load(const QString &path)
{
    return LoadPictureOrNil(path, myOversized);
}

DecodedPair BatchLoop::LoadPair(const QString &first, const QString &second)
{
    try {
        const auto [firstPicture, secondPicture] = LoadPicturePair(first, second);
        return {KeptPicture(firstPicture, first, myOversized), KeptPicture(secondPicture, second, myOversized)};
    } catch (const std::exception &) {
        return {Load(first), Load(second)};
    }
}
