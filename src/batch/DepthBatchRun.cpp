#include "DepthBatchRun.h"

#include "BatchFolder.h"
#include "BatchHost.h"
#include "BatchOutputWriter.h"

#include "picture/DepthmapConvert.h"
#include "picture/PictureFileIO.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>
#include <vector>

namespace {

/// The files of one pass, worked out from the listings alone, so every pass is known before the first
/// file is decoded.
struct DepthPassPlan
{
    bool hasItem = false; ///< the image folder has an item at the pass's position
    BatchFolderItem picture;
    bool hasDepth = false; ///< the depth-map folder has an item to pair with it
    BatchFolderItem depth;
};

std::vector<DepthPassPlan> PlanDepthPasses(const QList<BatchFolderItem> &pictures, const QList<BatchFolderItem> &depths,
                                           int count)
{
    std::vector<DepthPassPlan> plans;
    int leftIndex = 1;
    int rightIndex = 1;
    for (int pass = 1; pass <= count && leftIndex <= count && rightIndex <= count; ++pass) {
        DepthPassPlan plan;
        if (leftIndex <= pictures.size()) {
            plan.hasItem = true;
            leftIndex = FindUsableItem(pictures, leftIndex);
            plan.picture = pictures[leftIndex - 1];
            if (rightIndex > depths.size())
                rightIndex = int(depths.size()); // the last depth map serves every picture left
            else
                rightIndex = FindUsableItem(depths, rightIndex);
            if (rightIndex >= 1) {
                plan.hasDepth = true;
                plan.depth = depths[rightIndex - 1];
            }
        }
        plans.push_back(plan);
        ++leftIndex;
        ++rightIndex;
    }
    return plans;
}

struct DecodedPair
{
    Picture source;
    Picture depth;
};

/// @brief The decoding of a pass on the thread pool: one task per file, so that both decode at once.
struct PassDecoding
{
    QFuture<Picture> source;
    QFuture<Picture> depth;

    static PassDecoding Start(const DepthPassPlan &plan, OversizedItems &oversized)
    {
        PassDecoding decoding;
        if (plan.hasItem && plan.hasDepth) {
            decoding.source =
                QtConcurrent::run([path = plan.picture.path, &oversized] { return LoadPictureOrNil(path, oversized); });
            decoding.depth =
                QtConcurrent::run([path = plan.depth.path, &oversized] { return LoadPictureOrNil(path, oversized); });
        }
        return decoding;
    }

    /// The decoded pair, once `host` has awaited it.
    DecodedPair Take(BatchHost &host)
    {
        Await(host);
        if (!source.isValid())
            return {};
        return {source.result(), depth.result()};
    }

    void Await(BatchHost &host)
    {
        if (source.isValid())
            host.Await(QFuture<void>(source));
        if (depth.isValid())
            host.Await(QFuture<void>(depth));
    }
};

DecodedPair DecodeNow(const DepthPassPlan &plan, OversizedItems &oversized)
{
    if (!plan.hasItem || !plan.hasDepth)
        return {};
    try {
        const auto [source, depth] = LoadPicturePair(plan.picture.path, plan.depth.path);
        return {KeptPicture(source, plan.picture.path, oversized), KeptPicture(depth, plan.depth.path, oversized)};
    } catch (const std::exception &) {
        return {LoadPictureOrNil(plan.picture.path, oversized), LoadPictureOrNil(plan.depth.path, oversized)};
    }
}

class DepthRun
{
public:
    DepthRun(const DepthBatchSettings &settings, BatchHost &host, DepthBatchResult &result)
        : mySettings(settings), myHost(host), myResult(result), myWriter(settings.destination, settings.naming)
    {}

    void Run()
    {
        const QList<BatchFolderItem> pictures = ListBatchFolder(mySettings.imageFolder);
        const QList<BatchFolderItem> depths = ListBatchFolder(mySettings.depthFolder);
        myWriter.AddSources(mySettings.imageFolder, pictures);
        myWriter.AddSources(mySettings.depthFolder, depths);
        // Decoders read Qt's size limit from several threads; it is raised here, before any of them starts.
        AllowLargePictures();
        myHost.BeginRun();
        myHost.Yield(500);
        const int count = int(std::max(pictures.size(), depths.size()));
        if (count >= 1) {
            myHost.SetProgressMaximum(count - 1);
            myHost.ClearCancel();
            RunPasses(PlanDepthPasses(pictures, depths, count));
        }
        myHost.ClearCancel();
        myHost.UpdateProgress(0);
        myHost.EndRun();
        myResult.written = myWriter.Written();
        if (const QString note = myOversized.Note(); !note.isEmpty())
            myHost.Message(note, 0);
    }

private:
    void RunPasses(const std::vector<DepthPassPlan> &plans)
    {
        const bool prefetch = mySettings.overlap;
        PassDecoding next;
        if (prefetch && !plans.empty())
            next = PassDecoding::Start(plans.front(), myOversized);
        for (size_t i = 0; i < plans.size(); ++i) {
            const DecodedPair decoded =
                prefetch ? next.Take(myHost) : AwaitOnPool(myHost, [&] { return DecodeNow(plans[i], myOversized); });
            if (prefetch)
                next = i + 1 < plans.size() ? PassDecoding::Start(plans[i + 1], myOversized) : PassDecoding();
            if (!RunPass(plans[i], int(i) + 1, decoded))
                break;
            myHost.Yield(100);
            if (myHost.CancelRequested())
                break;
        }
        // A pair decoded ahead for a pass that will not come is let go only once its decoding is over.
        next.Await(myHost);
    }

    /// One pass; false when it stopped the run.
    bool RunPass(const DepthPassPlan &plan, int pass, const DecodedPair &decoded)
    {
        if (decoded.source.isNull() || decoded.depth.isNull())
            return true;
        const Picture image = AwaitOnPool(myHost, [decoded, &settings = mySettings] {
            return ConvertDepthBatchPair(decoded.source, decoded.depth, settings);
        });
        if (image.isNull())
            return true;
        myResult.source = decoded.source;
        myResult.depth = decoded.depth;
        myResult.image = image;
        myHost.ShowPair(decoded.source, decoded.depth, image);
        myHost.UpdateProgress(pass);
        return myWriter.Write(image, plan.picture.name, myHost);
    }

    const DepthBatchSettings &mySettings;
    BatchHost &myHost;
    DepthBatchResult &myResult;
    BatchOutputWriter myWriter;
    OversizedItems myOversized;
};

} // namespace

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
    result.source = previousSource;
    result.depth = previousDepth;
    result.image = previousImage;
    const QString problem = DepthBatchStartCheck(settings);
    if (!problem.isEmpty()) {
        host.Message(problem, 0);
        return result;
    }
    result.started = true;
    DepthRun(settings, host, result).Run();
    return result;
}
