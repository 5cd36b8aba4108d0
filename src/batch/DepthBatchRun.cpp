/*
 * Turns two folders, one of pictures and one of depth maps, into converted image files, pair by
 * pair. RunDepthBatch builds a DepthRun and calls its Run, inherited from BatchLoop, which works
 * through the overrides here: List pairs the files, Plan probes them, a decode step loads both
 * halves, Take checks them, and Output converts, shows and writes. Each plan travels with its pass
 * into the decoding, while the result object, shared by reference, keeps the last converted pair
 * for the caller.
 */
#include "DepthBatchRun.h"

#include "BatchFolder.h"
#include "BatchHost.h"
#include "BatchPassMemory.h"
#include "PoolWork.h"

#include "picture/DepthmapConvert.h"

#include <algorithm>
#include <exception>

namespace {

/// The passes of a depth-map run: a pass's item is a picture, its partner the depth map that goes with it.
class DepthRun : public BatchLoop
{
public:
    DepthRun(const DepthBatchSettings &settings, BatchHost &host, DepthBatchResult &result)
        : BatchLoop(host, result, settings.destination, settings.naming), mySettings(settings), myResult(result)
    {}

private:
    QString StartCheck() const override { return DepthBatchStartCheck(mySettings); }

    Listing List() override
    {
        const QList<BatchFolderItem> pictures = ListBatchFolder(mySettings.imageFolder);
        const QList<BatchFolderItem> depths = ListBatchFolder(mySettings.depthFolder);
        myWriter.AddSources(mySettings.imageFolder, pictures);
        myWriter.AddSources(mySettings.depthFolder, depths);
        // The larger folder sets the number of passes: 5 pictures with 2 depth maps give 5 passes,
        // the second depth map serving passes 2 to 5.
        const int count = int(std::max(pictures.size(), depths.size()));
        // The last depth map serves every picture left.
        return {count, PlanPairedPasses(pictures, depths, count, PartnerAfterRunOut::Last)};
    }

    bool DecodesAhead() const override { return mySettings.overlap; }

    PassPlan Plan(const BatchPass &pass) override
    {
        PassPlan plan;
        // A pass lacking either half keeps a default plan; both decode routes then yield nothing
        // for it and Take refuses it.
        if (!pass.hasItem || !pass.hasPartner)
            return plan;
        const PictureProbe picture = ProbePictureFile(pass.item.path);
        const PictureProbe depth = ProbePictureFile(pass.partner.path);
        plan.probes.insert(pass.item.path, picture);
        plan.probes.insert(pass.partner.path, depth);
        plan.peak = DepthPassPeak(picture, depth, mySettings.naming.jpeg);
        return plan;
    }

    // Clears both the run's copies and the previews', since pixel data shared between them stays
    // in memory until the last holder drops it. If no later pair converts, the result stays empty.
    void LetGoBefore(const BatchPass &) override
    {
        myResult.source = Picture();
        myResult.depth = Picture();
        myResult.image = Picture();
        myHost.ShowPair({}, {}, {});
    }

    DecodedPair DecodeInTurn(const BatchPass &pass, const PassPlan &plan) override
    {
        if (!pass.hasItem || !pass.hasPartner)
            return {};
        return LoadPair(pass.item.path, pass.partner.path, plan);
    }

    PassDecodeWork DecodeAhead(const BatchPass &pass, const PassPlan &plan) override
    {
        PassDecodeWork work;
        if (pass.hasItem && pass.hasPartner) {
            // Path and plan are captured by value, so the work doesn't depend on the caller's pass
            // still existing when it runs.
            work.first = [this, path = pass.item.path, plan] { return DecodedPair{Load(path, plan), {}}; };
            work.second = [this, path = pass.partner.path, plan] { return Load(path, plan); };
        }
        return work;
    }

    bool Take(const BatchPass &, const DecodedPair &decoded, const PassPlan &) override
    {
        // Nothing is stored in myResult yet, so a pair that decodes but fails to convert can't
        // displace the earlier one.
        return !decoded.first.isNull() && !decoded.second.isNull();
    }

    /// Converts the picture by its depth map and writes it. A pair that does not convert leaves the
    /// previous one in the previews.
    bool Output(const BatchPass &pass, const DecodedPair &decoded) override
    {
        // Settings can be captured by reference because AwaitOnPool returns or throws only once
        // the work is over.
        const Picture image = AwaitOnPool(myHost, [decoded, &settings = mySettings] {
            return ConvertDepthBatchPair(decoded.first, decoded.second, settings);
        });
        // True lets the run go on to the next pair; Write isn't reached, so no output number is
        // used up.
        if (image.isNull())
            return true;
        myResult.source = decoded.first;
        myResult.depth = decoded.second;
        myResult.image = image;
        myHost.ShowPair(decoded.first, decoded.second, image);
        myHost.UpdateProgress(pass.number);
        return myWriter.Write(image, pass.item.name, myHost);
    }

    const DepthBatchSettings &mySettings;
    DepthBatchResult &myResult;
};

} // namespace

// Existence is checked before sameness, so the comparisons only ever see folders that exist.
QString DepthBatchStartCheck(const DepthBatchSettings &settings)
{
    if (!IsExistingFolder(settings.imageFolder))
        return QStringLiteral("Please select an image folder.");
    if (!IsExistingFolder(settings.depthFolder))
        return QStringLiteral("Please select a depthmap folder.");
    if (!IsExistingFolder(settings.destination))
        return QStringLiteral("Please select a destination folder.");
    if (IsSameFolder(settings.imageFolder, settings.depthFolder))
        return QStringLiteral("The image and depthmap paths cannot be the same.");
    if (IsSameFolder(settings.imageFolder, settings.destination))
        return QStringLiteral("The source path and destination paths cannot be the same.");
    return {};
}

Picture ConvertDepthBatchPair(const Picture &source, const Picture &depth, const DepthBatchSettings &settings)
{
    DepthmapOptions options;
    options.glasses = settings.glassesCode;
    options.depth = settings.depth;
    options.scaleToPicture = settings.scaleDepthmap;
    // A thrown standard exception and an outcome other than Converted both become a null picture,
    // which Output treats as a pair to pass over.
    try {
        const DepthmapResult result = ConvertDepthmap(source, depth, options);
        return result.outcome == DepthmapOutcome::Converted ? result.image : Picture();
    } catch (const std::exception &) {
        return {};
    }
}

DepthBatchResult RunDepthBatch(const DepthBatchSettings &settings, BatchHost &host, const Picture &previousSource,
                               const Picture &previousDepth, const Picture &previousImage)
{
    DepthBatchResult result;
    // Seeding with the previous pictures means a run that ends before releasing or replacing them
    // hands them back unchanged.
    result.source = previousSource;
    result.depth = previousDepth;
    result.image = previousImage;
    DepthRun(settings, host, result).Run();
    return result;
}
