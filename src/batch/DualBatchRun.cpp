#include "DualBatchRun.h"

#include "BatchFolder.h"
#include "BatchHost.h"
#include "BatchPassMemory.h"
#include "PoolWork.h"

#include "app/Exceptions.h"
#include "app/Module1.h"
#include "picture/AlphaConversions.h"
#include "picture/ConvertErrorDrawing.h"
#include "picture/ConvertPictureTo2x.h"
#include "picture/ConvertPictureToBW.h"
#include "picture/ShippedPictures.h"
#include "picture/StereoCombiner.h"
#include "picture_files/OpenMPOFile.h"
#include "picture_files/PictureFileIO.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <exception>
#include <optional>

namespace {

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

class DualRun : public BatchLoop
{
public:
    DualRun(const DualBatchSettings &settings, BatchHost &host, DualBatchResult &result)
        : BatchLoop(host, result, settings.destination, settings.naming), mySettings(settings), myResult(result)
    {}

private:
    bool FromTwoFolders() const { return mySettings.source == DualSource::DualFolders; }

    QString StartCheck() const override { return DualBatchStartCheck(mySettings); }

    Listing List() override
    {
        const QList<BatchFolderItem> leftItems = ListBatchFolder(mySettings.leftFolder);
        const QList<BatchFolderItem> rightItems =
            FromTwoFolders() ? ListBatchFolder(mySettings.rightFolder) : QList<BatchFolderItem>();
        myWriter.AddSources(mySettings.leftFolder, leftItems);
        myWriter.AddSources(mySettings.rightFolder, rightItems);
        const int count = int(FromTwoFolders() ? std::max(leftItems.size(), rightItems.size()) : leftItems.size());
        // A right folder that has run out leaves the last right view in place.
        return {count, PlanPairedPasses(leftItems, rightItems, count, PartnerAfterRunOut::None)};
    }

    // MPO files are read by the pass itself, which tells the user about a file that is no MPO file.
    bool DecodesAhead() const override { return mySettings.overlap && mySettings.source != DualSource::MpoFiles; }

    PassPlan Plan(const BatchPass &pass) override
    {
        PassPlan plan;
        if (!pass.hasItem)
            return plan;
        switch (mySettings.source) {
        case DualSource::DualFolders: {
            const PictureProbe left = ProbePictureFile(pass.item.path);
            plan.probes.insert(pass.item.path, left);
            // A right folder that has run out leaves the right view the run holds.
            PictureProbe right{OpenFailure::None, myResult.right.size(), 0};
            if (pass.hasPartner) {
                right = ProbePictureFile(pass.partner.path);
                plan.probes.insert(pass.partner.path, right);
            }
            plan.peak = DualFoldersPassPeak(left, right, mySettings);
            break;
        }
        case DualSource::SideBySide: {
            const PictureProbe whole = ProbePictureFile(pass.item.path);
            plan.probes.insert(pass.item.path, whole);
            plan.peak = SideBySidePassPeak(whole, mySettings);
            break;
        }
        case DualSource::MpoFiles: {
            const Module1::MpoProbe views = Module1::ProbeMPOFile(pass.item.path);
            plan.probes.insert(pass.item.path, views.probe);
            // A file whose probe found no views may still have views its reading finds: the pass holds
            // all a quiet open may take, and the views may take a quarter of it (see ReadMpoItem). One
            // over the budget is refused before any view is decoded.
            plan.peak = views.probe.failure == OpenFailure::None ? MpoPassPeak(views.probe, mySettings)
                                                                 : QuietAllowedBytes(ProgramDecodeMemory().Room());
            break;
        }
        }
        return plan;
    }

    void LetGoBefore(const BatchPass &next) override
    {
        myResult.left = Picture();
        if (next.hasPartner || !FromTwoFolders())
            myResult.right = Picture();
        myResult.image = Picture();
        myHost.ShowPair(myResult.left, myResult.right, Picture());
    }

    DecodedPair DecodeInTurn(const BatchPass &pass, const PassPlan &plan) override
    {
        if (FromTwoFolders() && pass.hasItem && pass.hasPartner)
            return LoadPair(pass.item.path, pass.partner.path, plan);
        return DecodeSourceItem(pass, plan);
    }

    PassDecodeWork DecodeAhead(const BatchPass &pass, const PassPlan &plan) override
    {
        PassDecodeWork work;
        work.first = [this, pass, plan] { return DecodeSourceItem(pass, plan); };
        if (FromTwoFolders() && pass.hasItem && pass.hasPartner)
            work.second = [this, path = pass.partner.path, plan] { return Load(path, plan); };
        return work;
    }

    /// The pass's source item: its picture, or for SideBySide the picture's two halves; nothing for an
    /// MPO file.
    DecodedPair DecodeSourceItem(const BatchPass &pass, const PassPlan &plan)
    {
        if (!pass.hasItem || mySettings.source == DualSource::MpoFiles)
            return {};
        if (FromTwoFolders())
            return {Load(pass.item.path, plan), {}};
        Picture whole;
        try {
            whole = Load(pass.item.path, plan);
            const auto [left, right] = SplitSideBySide(whole);
            // The halves of a picture that loaded are missing only where their memory could not be had.
            if (!whole.isNull() && whole.width() >= 2 && (left.isNull() || right.isNull()))
                myOversized.Add(pass.item.path);
            return {left, right};
        } catch (const OutOfBoundsException &) {
            // The opaque copy of a picture with alpha that loaded, of the sides it has, is one the memory
            // cannot hold.
            if (!whole.isNull())
                myOversized.Add(pass.item.path);
            return {};
        } catch (const std::exception &) {
            return {};
        }
    }

    /// Makes the pass's views the run's pair as far as it has them; true when both are there to combine.
    /// The previous pair and result are then let go, by the run and by the previews.
    bool Take(const BatchPass &pass, const DecodedPair &decoded, const PassPlan &plan) override
    {
        if (!pass.hasItem)
            return false;
        switch (mySettings.source) {
        case DualSource::DualFolders:
            myResult.left = decoded.first;
            if (pass.hasPartner)
                myResult.right = decoded.second;
            break;
        case DualSource::MpoFiles: {
            const DecodedPair views = ReadMpoItem(pass.item.path, plan);
            if (views.first.isNull())
                return false;
            myResult.left = views.first;
            myResult.right = views.second;
            break;
        }
        case DualSource::SideBySide:
            if (decoded.first.isNull())
                return false;
            myResult.left = decoded.first;
            myResult.right = decoded.second;
            break;
        }
        if (myResult.left.isNull() || myResult.right.isNull())
            return false;
        myResult.image = Picture();
        myHost.ShowPair(myResult.left, myResult.right, Picture());
        return true;
    }

    /// Combines and writes the run's pair.
    bool Output(const BatchPass &pass, const DecodedPair &) override
    {
        const Picture image =
            AwaitOnPool(myHost, [left = myResult.left, right = myResult.right, &settings = mySettings] {
                return ConvertDualPair(left, right, settings);
            });
        if (image.isNull())
            return true;
        myResult.image = image;
        myHost.ShowPair(myResult.left, myResult.right, image);
        myHost.UpdateProgress(pass.number);
        return myWriter.Write(image, pass.item.name, myHost);
    }

    /// The views of an MPO item, within the pass's share; none for a file passed over, after its stop
    /// message where it is no MPO file. A file too large to read or hold is passed over like one that
    /// does not decode.
    DecodedPair ReadMpoItem(const QString &path, const PassPlan &plan)
    {
        const PictureProbe probe = plan.probes.value(path);
        // Views its probe found are read as it found them; a file whose probe found none, within a quarter
        // of what the pass holds, the rest left for the frame, the combination and the writing.
        const qint64 allowed =
            probe.failure == OpenFailure::None ? std::min(probe.bytes, kPictureBudgetBytes) : plan.peak / 4;
        const std::optional<Module1::MpoViews> read =
            AwaitOnPool(myHost, [path, allowed]() -> std::optional<Module1::MpoViews> {
                try {
                    Module1::MpoViews views = Module1::OpenMPOFile(path, allowed);
                    if (views.failure == OpenFailure::None) {
                        try {
                            const DecodedPair pair = PairOfViews(views);
                            views.left = pair.first;
                            views.right = pair.second;
                        } catch (const OutOfBoundsException &) {
                            // The frame of the first view's size, which a picture may have, is one the memory
                            // cannot hold.
                            return Module1::MpoViews{{}, {}, OpenFailure::OverMemory, views.found};
                        }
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
        if (read->failure == OpenFailure::OverBudget || read->failure == OpenFailure::OverMemory)
            myOversized.Add(path);
        if (read->failure == OpenFailure::OtherFormat)
            Module1::ShowMessageBox(OtherFormatMessage(QFileInfo(path).fileName(), read->otherFormat), 2);
        if (const QString invalid = Module1::InvalidMpoMessage(path, read->found);
            read->failure == OpenFailure::DoesNotDecode && !invalid.isEmpty())
            Module1::ShowMessageBox(invalid, 2);
        return {};
    }

    const DualBatchSettings &mySettings;
    DualBatchResult &myResult;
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
    DualRun(settings, host, result).Run();
    return result;
}
