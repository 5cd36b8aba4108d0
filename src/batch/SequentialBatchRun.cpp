#include "SequentialBatchRun.h"

#include "BatchFolder.h"
#include "BatchHost.h"
#include "BatchOutputWriter.h"
#include "DualBatchRun.h"

#include "picture/PictureFileIO.h"

#include <QFuture>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

class SequentialRun
{
public:
    SequentialRun(const SequentialBatchSettings &settings, BatchHost &host, SequentialBatchResult &result)
        : mySettings(settings), myHost(host), myResult(result),
          myWriter(settings.destination, BatchNaming{true, settings.jpeg})
    {}

    void Run()
    {
        const QList<BatchFolderItem> items = ListBatchFolder(mySettings.source);
        myWriter.AddSources(mySettings.source, items);
        // Decoders read Qt's size limit from several threads; it is raised here, before any of them starts.
        AllowLargePictures();
        myHost.BeginRun();
        myHost.Yield(1);
        const int count = int(items.size());
        if (count >= 1) {
            myHost.SetProgressMaximum(count - 1);
            myHost.ClearCancel();
            RunItems(items);
        }
        myHost.ClearCancel();
        myHost.UpdateProgress(0);
        myHost.EndRun();
        myResult.written = myWriter.Written();
        if (const QString note = myOversized.Note(); !note.isEmpty())
            myHost.Message(note, 0);
    }

private:
    void RunItems(const QList<BatchFolderItem> &items)
    {
        const int count = int(items.size());
        const int start = std::clamp(mySettings.startIndex, 1, count);
        const auto load = [this](const QString &path) { return LoadPictureOrNil(path, myOversized); };
        myResult.left = Picture();
        if (const Picture first = AwaitOnPool(myHost, [&] { return load(items[start - 1].path); }); !first.isNull()) {
            myFrameSize = first.size();
            myResult.left = LeftView(first);
        }
        QFuture<Picture> next;
        const auto startDecoding = [&](int index) {
            return QtConcurrent::run([path = items[index - 1].path, load] { return load(path); });
        };
        if (mySettings.overlap && start + 1 <= count)
            next = startDecoding(start + 1);
        for (int i = start + 1; i <= count; ++i) {
            if (mySettings.overlap)
                myHost.Await(QFuture<void>(next));
            const Picture frame =
                mySettings.overlap ? next.result() : AwaitOnPool(myHost, [&] { return load(items[i - 1].path); });
            next = mySettings.overlap && i + 1 <= count ? startDecoding(i + 1) : QFuture<Picture>();
            const bool going = RunItem(i, frame);
            if (going)
                myHost.Yield(100);
            if (!going || myHost.CancelRequested())
                break;
        }
        // A frame decoded ahead for an item that will not come is let go only once its decoding is over.
        if (next.isValid())
            myHost.Await(QFuture<void>(next));
    }

    /// SequentialLeftView of `frame` on the run's frame size, drawn on the thread pool where it is drawn.
    Picture LeftView(const Picture &frame)
    {
        return AwaitOnPool(myHost, [frame, size = myFrameSize] { return SequentialLeftView(frame, size); });
    }

    /// One item; false when it stopped the run.
    bool RunItem(int index, const Picture &frame)
    {
        if (frame.isNull())
            return true;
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
        myHost.UpdateProgress(index);
        if (!myWriter.Write(image, QString(), myHost))
            return false;
        myResult.left = LeftView(frame);
        return true;
    }

    const SequentialBatchSettings &mySettings;
    BatchHost &myHost;
    SequentialBatchResult &myResult;
    BatchOutputWriter myWriter;
    QSize myFrameSize;
    OversizedItems myOversized;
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
    const QString problem = SequentialBatchStartCheck(settings);
    if (!problem.isEmpty()) {
        host.Message(problem, 0);
        return result;
    }
    result.started = true;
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
