#include "DualBatchRun.h"

#include "BatchFolder.h"
#include "BatchHost.h"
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

/// The views of the MPO file at `path` as a run reads them: within the budget and the memory the other
/// decodes in flight leave, the views' memory held against theirs until they are read. A file whose probe
/// finds no views is read for those its reading finds, within what the other decodes leave.
Module1::MpoViews OpenMpoItem(const QString &path)
{
    const Module1::MpoProbe probe = Module1::ProbeMPOFile(path);
    if (probe.probe.failure != OpenFailure::None)
        return Module1::OpenMPOFile(path, QuietAllowedBytes(ProgramDecodeMemory().Room()));
    const DecodeAllowance allowance = ProgramDecodeMemory().Allow(probe.probe.bytes, Budget::Within);
    if (allowance.budget != Budget::Within)
        return {{}, {}, QuietVerdict(probe.probe, allowance.available), probe.found};
    return Module1::OpenMPOFile(path, QuietAllowedBytes(allowance.available));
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

    DecodedPair DecodeInTurn(const BatchPass &pass) override
    {
        if (FromTwoFolders() && pass.hasItem && pass.hasPartner)
            return LoadPair(pass.item.path, pass.partner.path);
        return DecodeSourceItem(pass);
    }

    PassDecodeWork DecodeAhead(const BatchPass &pass) override
    {
        PassDecodeWork work;
        work.first = [this, pass] { return DecodeSourceItem(pass); };
        if (FromTwoFolders() && pass.hasItem && pass.hasPartner)
            work.second = [this, path = pass.partner.path] { return Load(path); };
        return work;
    }

    /// The pass's source item: its picture, or for SideBySide the picture's two halves; nothing for an
    /// MPO file.
    DecodedPair DecodeSourceItem(const BatchPass &pass)
    {
        if (!pass.hasItem || mySettings.source == DualSource::MpoFiles)
            return {};
        if (FromTwoFolders())
            return {Load(pass.item.path), {}};
        Picture whole;
        try {
            whole = Load(pass.item.path);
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
    bool Take(const BatchPass &pass, const DecodedPair &decoded) override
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
            const DecodedPair views = ReadMpoItem(pass.item.path);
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

    /// The views of an MPO item; none for a file passed over, after its stop message where it is no
    /// MPO file. A file too large to read or hold is passed over like one that does not decode.
    DecodedPair ReadMpoItem(const QString &path)
    {
        const std::optional<Module1::MpoViews> read = AwaitOnPool(myHost, [path]() -> std::optional<Module1::MpoViews> {
            try {
                Module1::MpoViews views = OpenMpoItem(path);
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
