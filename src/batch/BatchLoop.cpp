#include "BatchLoop.h"

#include "BatchHost.h"
#include "PoolWork.h"

#include "picture/BothAtOnce.h"
#include "picture_files/PictureFileIO.h"

#include <exception>
#include <utility>

namespace {

/// @brief The decoding of a pass started ahead on the thread pool, with the pass's plan and the share
///        it holds; let go unfinished (a throw, a stop), it is waited for before the run can go.
struct AheadDecoding
{
    PoolWork<DecodedPair> first;
    PoolWork<Picture> second;
    PassPlan plan;
    MemoryReservation share;

    static AheadDecoding Start(BatchHost &host, PassDecodeWork work, PassPlan plan, MemoryReservation share)
    {
        AheadDecoding decoding;
        decoding.plan = std::move(plan);
        decoding.share = std::move(share);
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

/// The memory a pass's share is allowed against: a pass may take more than the budget of one file, which
/// each of its files is held to on its own.
constexpr Budget kPassBudget = Budget::AskFirst;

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
    std::optional<AheadDecoding> next;
    for (size_t i = 0; i < passes.size(); ++i) {
        const BatchPass &pass = passes[i];
        PassPlan plan;
        MemoryReservation share;
        DecodedPair decoded;
        if (next) {
            plan = std::move(next->plan);
            share = std::move(next->share);
            decoded = next->Take();
            next.reset();
        } else {
            plan = AwaitOnPool(myHost, [this, &pass] { return Plan(pass); });
            std::optional<MemoryReservation> held = ShareInTurn(pass, plan);
            if (!held) {
                myOversized.Add(pass.item.path);
                myHost.Yield(100);
                if (myHost.CancelRequested())
                    break;
                continue;
            }
            share = std::move(*held);
            // A run that decodes ahead decodes a pass in its turn as it would ahead, its files at once.
            decoded = ahead ? AheadDecoding::Start(myHost, DecodeAhead(pass, plan), {}, {}).Take()
                            : AwaitOnPool(myHost, [this, &pass, &plan] { return DecodeInTurn(pass, plan); });
        }
        const bool outputs = Take(pass, decoded, plan);
        // The pass's decoded pictures are in the figure now.
        share.GiveBackPart(decoded.first.sizeInBytes() + decoded.second.sizeInBytes());
        if (ahead && i + 1 < passes.size()) {
            const BatchPass &following = passes[i + 1];
            PassPlan followingPlan = AwaitOnPool(myHost, [this, &following] { return Plan(following); });
            DecodeAllowance allowance = ProgramDecodeMemory().Allow(followingPlan.peak, kPassBudget);
            if (allowance.budget <= kPassBudget) {
                // Made before the plan moves into the decoding, which an argument list may do first.
                PassDecodeWork work = DecodeAhead(following, followingPlan);
                next = AheadDecoding::Start(myHost, std::move(work), std::move(followingPlan),
                                            std::move(allowance.reservation));
            }
        }
        if (outputs && !Output(pass, decoded))
            break;
        share = MemoryReservation();
        myHost.Yield(100);
        if (myHost.CancelRequested())
            break;
    }
    // A pair decoded ahead for a pass that will not come is let go once its decoding is over; on a throw,
    // `next` cancels it if it has not begun.
    if (next)
        next->Await();
}

std::optional<MemoryReservation> BatchLoop::ShareInTurn(const BatchPass &pass, const PassPlan &plan)
{
    DecodeAllowance allowance = ProgramDecodeMemory().Allow(plan.peak, kPassBudget);
    if (allowance.budget > kPassBudget) {
        LetGoBefore(pass);
        allowance = ProgramDecodeMemory().Allow(plan.peak, kPassBudget);
    }
    if (allowance.budget > kPassBudget)
        return std::nullopt;
    return std::move(allowance.reservation);
}

Picture BatchLoop::Load(const QString &path, const PassPlan &plan)
{
    const PictureProbe probe = plan.probes.value(path, PictureProbe{OpenFailure::DoesNotDecode, {}});
    try {
        DecodedPicture decoded{{}, probe.failure};
        if (probe.failure == OpenFailure::None && probe.bytes > kPictureBudgetBytes)
            decoded.failure = OpenFailure::OverBudget;
        else if (probe.failure == OpenFailure::None)
            decoded = DecodePictureFile(path, probe.bytes);
        return KeptPicture(decoded, path, myOversized);
    } catch (const std::exception &) {
        return {};
    }
}

DecodedPair BatchLoop::LoadPair(const QString &first, const QString &second, const PassPlan &plan)
{
    try {
        const auto [firstPicture, secondPicture] =
            MakeBothAtOnce<Picture>([&] { return Load(first, plan); }, [&] { return Load(second, plan); });
        return {firstPicture, secondPicture};
    } catch (const std::exception &) {
        return {Load(first, plan), Load(second, plan)};
    }
}
