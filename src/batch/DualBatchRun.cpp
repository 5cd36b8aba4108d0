#include "DualBatchRun.h"

#include "BatchFolder.h"
#include "BatchHost.h"
#include "BatchOutputWriter.h"

#include "app/Module1.h"
#include "picture/AlphaConversions.h"
#include "picture/ConvertErrorDrawing.h"
#include "picture/ConvertPictureTo2x.h"
#include "picture/ConvertPictureToBW.h"
#include "picture/OpenMPOFile.h"
#include "picture/PictureFileIO.h"
#include "picture/ShippedPictures.h"
#include "picture/StereoCombiner.h"

#include <QFuture>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

namespace {

/// The items one pass works on, worked out from the listings alone: where each side's search stops
/// does not depend on what the files hold, so every pass is known before the first file is decoded.
struct PassPlan
{
    int pass = 0;
    bool hasItem = false; ///< the source folder has an item at the pass's position
    BatchFolderItem left;
    bool hasRight = false; ///< DualFolders: the right folder has an item there (else the last right view stays)
    BatchFolderItem right;
};

struct DecodedPair
{
    Picture left;
    Picture right;
};

std::vector<PassPlan> PlanPasses(DualSource source, const QList<BatchFolderItem> &leftItems,
                                 const QList<BatchFolderItem> &rightItems, int count)
{
    const bool dual = source == DualSource::DualFolders;
    std::vector<PassPlan> plans;
    int leftIndex = 1;
    int rightIndex = 1;
    for (int pass = 1; pass <= count; ++pass) {
        if (leftIndex > count || (dual && rightIndex > count))
            break;
        PassPlan plan;
        plan.pass = pass;
        if (leftIndex <= leftItems.size()) {
            plan.hasItem = true;
            leftIndex = FindUsableItem(leftItems, leftIndex);
            plan.left = leftItems[leftIndex - 1];
            if (dual && rightIndex <= rightItems.size()) {
                rightIndex = FindUsableItem(rightItems, rightIndex);
                plan.hasRight = true;
                plan.right = rightItems[rightIndex - 1];
            }
        }
        plans.push_back(plan);
        ++leftIndex;
        ++rightIndex;
    }
    return plans;
}

/// The pass's source item: its picture, or for SideBySide the picture's two halves. MPO files are read
/// by the pass itself, which tells the user about a file that is no MPO file.
DecodedPair DecodeSourceItem(const PassPlan &plan, DualSource source, OversizedItems &oversized)
{
    if (!plan.hasItem || source == DualSource::MpoFiles)
        return {};
    if (source == DualSource::DualFolders)
        return {LoadPictureOrNil(plan.left.path, oversized), {}};
    try {
        const auto [left, right] = SplitSideBySide(LoadPictureOrNil(plan.left.path, oversized));
        return {left, right};
    } catch (const std::exception &) {
        return {};
    }
}

/// The decoding of one pass on the calling thread, the two views of a pair at once.
DecodedPair DecodePass(const PassPlan &plan, DualSource source, OversizedItems &oversized)
{
    if (source != DualSource::DualFolders || !plan.hasItem || !plan.hasRight)
        return DecodeSourceItem(plan, source, oversized);
    try {
        const auto [left, right] = LoadPicturePair(plan.left.path, plan.right.path);
        return {KeptPicture(left, plan.left.path, oversized), KeptPicture(right, plan.right.path, oversized)};
    } catch (const std::exception &) {
        return {LoadPictureOrNil(plan.left.path, oversized), LoadPictureOrNil(plan.right.path, oversized)};
    }
}

/// @brief The decoding of a pass started ahead on the thread pool: one task per file, so that both
///        views decode at once without either task waiting on the pool for the other.
struct PassDecoding
{
    QFuture<DecodedPair> source;
    QFuture<Picture> right;

    static PassDecoding Start(const PassPlan &plan, DualSource source, OversizedItems &oversized)
    {
        PassDecoding decoding;
        decoding.source =
            QtConcurrent::run([plan, source, &oversized] { return DecodeSourceItem(plan, source, oversized); });
        if (source == DualSource::DualFolders && plan.hasItem && plan.hasRight)
            decoding.right =
                QtConcurrent::run([path = plan.right.path, &oversized] { return LoadPictureOrNil(path, oversized); });
        return decoding;
    }

    /// The decoded pair, once `host` has awaited it.
    DecodedPair Take(BatchHost &host)
    {
        Await(host);
        DecodedPair decoded = source.result();
        if (right.isValid())
            decoded.right = right.result();
        return decoded;
    }

    void Await(BatchHost &host)
    {
        if (source.isValid())
            host.Await(QFuture<void>(source));
        if (right.isValid())
            host.Await(QFuture<void>(right));
    }
};

bool IsConvertErrorResult(const Picture &image)
{
    try {
        const Picture &placeholder = Module1::ConvertErrorPicture();
        return image.size() == placeholder.size() && image == ConvertErrorCopy();
    } catch (const std::exception &) {
        return false;
    }
}

Picture PrepareView(const Picture &view, const DualBatchSettings &settings)
{
    // A plain 32-bit view is already what the 32-bit copy would give.
    Picture prepared = view.format() == QImage::Format_RGB32 ? view : Module1::ConvertPictureTo32Bit(view);
    if (settings.blackWhite)
        prepared = Module1::ConvertPictureToBW(prepared, 0);
    if (settings.doubleWidth)
        prepared = Module1::ConvertPictureTo2x(prepared, true, false, false);
    return prepared;
}

/// The two views of an MPO file: the first as it is, the second unscaled on a picture of the first
/// one's size.
DecodedPair PairOfViews(const Module1::MpoViews &views)
{
    const Picture &first = views.left;
    const Picture &second = views.right;
    if (second.size() == first.size() && second.format() == QImage::Format_RGB32)
        return {first, second};
    Picture right = NewPicture(first.width(), first.height());
    QPainter painter(&right);
    painter.drawImage(0, 0, second);
    painter.end();
    return {first, right};
}

class DualRun
{
public:
    DualRun(const DualBatchSettings &settings, BatchHost &host, DualBatchResult &result)
        : mySettings(settings), myHost(host), myResult(result), myWriter(settings.destination, settings.naming)
    {}

    void Run()
    {
        const bool dual = mySettings.source == DualSource::DualFolders;
        const QList<BatchFolderItem> leftItems = ListBatchFolder(mySettings.leftFolder);
        const QList<BatchFolderItem> rightItems =
            dual ? ListBatchFolder(mySettings.rightFolder) : QList<BatchFolderItem>();
        myWriter.AddSources(mySettings.leftFolder, leftItems);
        myWriter.AddSources(mySettings.rightFolder, rightItems);

        // Decoders read Qt's size limit from several threads; it is raised here, before any of them starts.
        AllowLargePictures();
        myHost.BeginRun();
        myHost.Yield(500);
        const int count = int(dual ? std::max(leftItems.size(), rightItems.size()) : leftItems.size());
        if (count >= 1) {
            myHost.SetProgressMaximum(count - 1);
            myHost.ClearCancel();
            RunPasses(PlanPasses(mySettings.source, leftItems, rightItems, count));
        }
        myHost.ClearCancel();
        myHost.UpdateProgress(0);
        myHost.EndRun();
        if (const QString note = myOversized.Note(); !note.isEmpty())
            myHost.Message(note, 0);
    }

private:
    void RunPasses(const std::vector<PassPlan> &plans)
    {
        const DualSource source = mySettings.source;
        const bool prefetch = mySettings.overlap && source != DualSource::MpoFiles;
        PassDecoding next;
        if (prefetch && !plans.empty())
            next = PassDecoding::Start(plans.front(), source, myOversized);
        for (size_t i = 0; i < plans.size(); ++i) {
            const DecodedPair decoded =
                prefetch ? next.Take(myHost)
                         : AwaitOnPool(myHost, [&] { return DecodePass(plans[i], source, myOversized); });
            const bool converts = TakePair(plans[i], decoded);
            // The next pair starts decoding once the previous pair and result are let go: the run holds the
            // current pair, its result and the next pair, and no more.
            if (prefetch)
                next = i + 1 < plans.size() ? PassDecoding::Start(plans[i + 1], source, myOversized) : PassDecoding();
            if (converts && !Output(plans[i]))
                break;
            myHost.Yield(100);
            if (myHost.CancelRequested())
                break;
        }
        // A pair decoded ahead for a pass that will not come is let go only once its decoding is over.
        next.Await(myHost);
    }

    /// Makes the pass's views the run's pair as far as it has them; true when both are there to combine.
    /// The previous pair and result are then let go, by the run and by the previews.
    bool TakePair(const PassPlan &plan, const DecodedPair &decoded)
    {
        if (!plan.hasItem)
            return false;
        switch (mySettings.source) {
        case DualSource::DualFolders:
            myResult.left = decoded.left;
            if (plan.hasRight)
                myResult.right = decoded.right;
            break;
        case DualSource::MpoFiles: {
            const DecodedPair views = ReadMpoItem(plan.left.path);
            if (views.left.isNull())
                return false;
            myResult.left = views.left;
            myResult.right = views.right;
            break;
        }
        case DualSource::SideBySide:
            if (decoded.left.isNull())
                return false;
            myResult.left = decoded.left;
            myResult.right = decoded.right;
            break;
        }
        if (myResult.left.isNull() || myResult.right.isNull())
            return false;
        myResult.image = Picture();
        myHost.ShowPair(myResult.left, myResult.right, Picture());
        return true;
    }

    /// Combines and writes the run's pair; false when the run must stop.
    bool Output(const PassPlan &plan)
    {
        const Picture image =
            AwaitOnPool(myHost, [left = myResult.left, right = myResult.right, &settings = mySettings] {
                return ConvertDualPair(left, right, settings);
            });
        if (image.isNull())
            return true;
        myResult.image = image;
        myHost.ShowPair(myResult.left, myResult.right, image);
        myHost.UpdateProgress(plan.pass);
        if (!myWriter.Write(image, plan.left.name, myHost))
            return false;
        myResult.written = myWriter.Written();
        return true;
    }

    /// The views of an MPO item; none for a file passed over, after its stop message where it is no
    /// MPO file. A file too large to read or hold is passed over like one that does not decode.
    DecodedPair ReadMpoItem(const QString &path)
    {
        const std::optional<Module1::MpoViews> read = AwaitOnPool(myHost, [path]() -> std::optional<Module1::MpoViews> {
            try {
                Module1::MpoViews views = Module1::OpenMPOFile(path, QuietAllowedBytes());
                if (views.failure == OpenFailure::None) {
                    const DecodedPair pair = PairOfViews(views);
                    views.left = pair.left;
                    views.right = pair.right;
                }
                return views;
            } catch (const std::exception &) {
                return std::nullopt;
            }
        });
        if (!read)
            return {};
        if (read->failure == OpenFailure::None)
            return {read->left, read->right};
        if (read->failure == OpenFailure::OverBudget)
            myOversized.Add(path);
        if (const QString invalid = Module1::InvalidMpoMessage(path, read->found);
            read->failure == OpenFailure::DoesNotDecode && !invalid.isEmpty())
            Module1::ShowMessageBox(invalid, 2);
        return {};
    }

    const DualBatchSettings &mySettings;
    BatchHost &myHost;
    DualBatchResult &myResult;
    BatchOutputWriter myWriter;
    OversizedItems myOversized;
};

} // namespace

QString DualBatchStartCheck(const DualBatchSettings &settings)
{
    switch (settings.source) {
    case DualSource::DualFolders:
        if (!IsExistingFolder(settings.leftFolder))
            return QStringLiteral("Please select a left source folder.");
        if (!IsExistingFolder(settings.rightFolder))
            return QStringLiteral("Please select a right source folder.");
        break;
    case DualSource::MpoFiles:
        if (!IsExistingFolder(settings.leftFolder))
            return QStringLiteral("Please select a .MPO source folder.");
        break;
    case DualSource::SideBySide:
        if (!IsExistingFolder(settings.leftFolder))
            return QStringLiteral("Please select a side-by-side source folder.");
        break;
    }
    if (!IsExistingFolder(settings.destination))
        return QStringLiteral("Please select a destination folder.");
    if (settings.source == DualSource::DualFolders && IsSameFolder(settings.leftFolder, settings.rightFolder))
        return QStringLiteral("The left and right source paths cannot be the same.");
    if (IsSameFolder(settings.leftFolder, settings.destination))
        return QStringLiteral("The source path and destination paths cannot be the same.");
    return {};
}

Picture ConvertDualPair(const Picture &left, const Picture &right, const DualBatchSettings &settings)
{
    Picture preparedLeft;
    Picture preparedRight;
    try {
        preparedLeft = PrepareView(left, settings);
        preparedRight = PrepareView(right, settings);
    } catch (const std::exception &) {
        return {};
    }
    const Picture image = Module1::GlassesConvertMBS(preparedLeft, preparedRight, settings.glassesCode);
    return IsConvertErrorResult(image) ? Picture() : image;
}

std::pair<Picture, Picture> SplitSideBySide(const Picture &picture)
{
    const int half = picture.width() / 2;
    if (picture.isNull() || half < 1)
        return {};
    const Picture whole = picture.format() == QImage::Format_RGB32 ? picture : Module1::ConvertPictureTo32Bit(picture);
    return {whole.copy(0, 0, half, whole.height()), whole.copy(whole.width() - half, 0, half, whole.height())};
}

DualBatchResult RunDualBatch(const DualBatchSettings &settings, BatchHost &host, const Picture &previousLeft,
                             const Picture &previousRight, const Picture &previousImage)
{
    DualBatchResult result;
    result.left = previousLeft;
    result.right = previousRight;
    result.image = previousImage;
    const QString problem = DualBatchStartCheck(settings);
    if (!problem.isEmpty()) {
        host.Message(problem, 0);
        return result;
    }
    result.started = true;
    DualRun(settings, host, result).Run();
    return result;
}
