#include "SequentialBatchRun.h"

#include "BatchFolder.h"
#include "BatchHost.h"
#include "BatchPassMemory.h"
#include "DualBatchRun.h"
#include "PoolWork.h"

#include <QPainter>

#include <algorithm>

namespace {

/// The passes of a sequential-frames run: each frame after the start frame is a pass's item, paired with
/// the left view the frame before it left.
class SequentialRun : public BatchLoop
{
public:
    SequentialRun(const SequentialBatchSettings &settings, BatchHost &host, SequentialBatchResult &result)
        : BatchLoop(host, result, settings.destination, BatchNaming{true, settings.jpeg}), mySettings(settings),
          myResult(result)
    {}

private:
    QString StartCheck() const override { return SequentialBatchStartCheck(mySettings); }

    Listing List() override
    {
        const QList<BatchFolderItem> items = ListBatchFolder(mySettings.source);
        myWriter.AddSources(mySettings.source, items);
        Listing listing;
        listing.count = int(items.size());
        if (listing.count < 1)
            return listing;
        const int start = std::clamp(mySettings.startIndex, 1, listing.count);
        myStartFrame = items[start - 1].path;
        for (int index = start + 1; index <= listing.count; ++index)
            listing.passes.push_back({index, true, items[index - 1], false, {}});
        return listing;
    }

    int StartPause() const override { return 1; }

    bool DecodesAhead() const override { return mySettings.overlap; }

    /// The start frame, read again at every run, gives the first left view and the run's frame size.
    void BeforePasses() override
    {
        myResult.left = Picture();
        if (const Picture first = AwaitOnPool(myHost, [this] { return LoadPictureOrNil(myStartFrame, myOversized); });
            !first.isNull()) {
            myFrameSize = first.size();
            myResult.left = LeftView(first);
        }
    }

    PassPlan Plan(const BatchPass &pass) override
    {
        PassPlan plan;
        const PictureProbe frame = ProbePictureFile(pass.item.path);
        plan.probes.insert(pass.item.path, frame);
        // Without a left view yet (the start frame did not load) the frame gives one: either way the
        // frames share a size.
        plan.peak = SequentialPassPeak(frame, myFrameSize.isValid() ? myFrameSize : frame.size, mySettings.glassesCode,
                                       mySettings.jpeg);
        return plan;
    }

    // The left view is the pass's own: the frame before gave it.
    void LetGoBefore(const BatchPass &) override
    {
        myResult.right = Picture();
        myResult.image = Picture();
        myHost.ShowPair(myResult.left, {}, {});
    }

    DecodedPair DecodeInTurn(const BatchPass &pass, const PassPlan &plan) override
    {
        return {Load(pass.item.path, plan), {}};
    }

    PassDecodeWork DecodeAhead(const BatchPass &pass, const PassPlan &plan) override
    {
        PassDecodeWork work;
        work.first = [this, path = pass.item.path, plan] { return DecodedPair{Load(path, plan), {}}; };
        return work;
    }

    bool Take(const BatchPass &, const DecodedPair &decoded, const PassPlan &) override
    {
        return !decoded.first.isNull();
    }

    /// Pairs the frame with the left view and writes their combination; the frame then gives the next
    /// left view.
    bool Output(const BatchPass &pass, const DecodedPair &decoded) override
    {
        const Picture &frame = decoded.first;
        if (myResult.left.isNull()) {
            // The start frame no longer loads: the first frame that does takes its place.
            myFrameSize = frame.size();
            myResult.left = LeftView(frame);
            return true;
        }
        DualBatchSettings combine;
        combine.glassesCode = mySettings.glassesCode;
        const Picture image = AwaitOnPool(
            myHost, [left = myResult.left, frame, combine] { return ConvertDualPair(left, frame, combine); });
        if (image.isNull())
            return true;
        myResult.right = frame;
        myResult.image = image;
        myHost.ShowPair(myResult.left, frame, image);
        myHost.UpdateProgress(pass.number);
        if (!myWriter.Write(image, QString(), myHost))
            return false;
        myResult.left = LeftView(frame);
        return true;
    }

    /// SequentialLeftView of `frame` on the run's frame size, drawn on the thread pool where it is drawn.
    Picture LeftView(const Picture &frame)
    {
        return AwaitOnPool(myHost, [frame, size = myFrameSize] { return SequentialLeftView(frame, size); });
    }

    const SequentialBatchSettings &mySettings;
    SequentialBatchResult &myResult;
    QString myStartFrame;
    QSize myFrameSize;
};

} // namespace

SequentialPick PickSequentialFrames(const QString &folder)
{
    const QList<BatchFolderItem> items = ListBatchFolder(folder);
    const int count = int(items.size());
    SequentialPick pick;
    if (count < 2) {
        pick.message = QStringLiteral("The source folder must contain at least 2 pictures.");
        pick.icon = 0;
        return pick;
    }
    // A picker treats a picture too large to open without asking as one that does not load, silently.
    OversizedItems passedOver;
    for (int start = 1; start <= 3 && start + 1 <= count; ++start) {
        const Picture left = LoadPictureOrNil(items[start - 1].path, passedOver);
        if (left.isNull())
            continue;
        const Picture right = LoadPictureOrNil(items[start].path, passedOver);
        if (right.isNull())
            continue;
        pick.startIndex = start;
        pick.left = left;
        pick.right = right;
        return pick;
    }
    pick.message = QStringLiteral("Invalid pictures files.");
    pick.icon = 2;
    return pick;
}

QString SequentialBatchStartCheck(const SequentialBatchSettings &settings)
{
    if (!IsExistingFolder(settings.source))
        return QStringLiteral("Please select a source folder.");
    if (!IsExistingFolder(settings.destination))
        return QStringLiteral("Please select a destination folder.");
    if (IsSameFolder(settings.source, settings.destination))
        return QStringLiteral("The source path and destination path cannot be the same.");
    return {};
}

SequentialBatchResult RunSequentialBatch(const SequentialBatchSettings &settings, BatchHost &host,
                                         const Picture &previousLeft, const Picture &previousRight,
                                         const Picture &previousImage)
{
    SequentialBatchResult result;
    result.left = previousLeft;
    result.right = previousRight;
    result.image = previousImage;
    SequentialRun(settings, host, result).Run();
    return result;
}

Picture SequentialLeftView(const Picture &frame, QSize size)
{
    if (frame.size() == size && frame.format() == QImage::Format_RGB32)
        return frame;
    Picture view = NewPicture(size.width(), size.height());
    QPainter painter(&view);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(0, 0, frame);
    return view;
}
