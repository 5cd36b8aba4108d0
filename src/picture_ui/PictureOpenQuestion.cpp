#include "PictureOpenQuestion.h"

#include "app/Module1.h"
#include "app/UiServices.h"
#include "app_ui/WindowWork.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

PictureOpenSteps &Steps()
{
    static PictureOpenSteps steps;
    return steps;
}

enum class Kind
{
    AsDecoded,
    Working,
};

/// The window's pass over what it opened, where it gave one.
template <class Opened> void RunPass(const PictureOpenSteps &steps, const PassAfterOpen<Opened> &pass, Opened &opened)
{
    if (pass.run)
        steps.afterOpen(pass.name, [&pass, &opened] { pass.run(opened); });
}

/// The decode of an open, the conversion its caller asked for and the caller's pass, as one piece of work.
DecodedPicture Decode(const PictureOpenSteps &steps, const QString &file, qint64 allowedBytes, Kind kind,
                      const OpenedPass &pass)
{
    DecodedPicture decoded = steps.decode(file, allowedBytes);
    if (kind == Kind::Working && !decoded.picture.isNull()) {
        decoded.picture = steps.toWorkingKind(decoded.picture);
        // A conversion gives no picture only where the memory for its picture cannot be had.
        if (decoded.picture.isNull())
            return {{}, OpenFailure::OverMemory};
        RunPass(steps, pass, std::as_const(decoded.picture));
    }
    return decoded;
}

/// Tells the user that the memory could not hold the picture of `file`, which `probe` describes, as the
/// budget tells of one that declares more than the `available` memory: nothing more to say.
void SayOverMemory(const QString &file, const PictureProbe &probe, qint64 available = ProgramDecodeMemory().Room())
{
    Module1::ShowMessageBox(OverMemoryMessage(QFileInfo(file).fileName(), probe, available), 2);
}

/// Runs `decode` of the picture of `file`, which the user accepted, as window work, given what it may take
/// by the header it reads itself: `probe`'s memory, which is held for it until the work ends. Nothing
/// where, checked as it is held, the memory is not there now that other decodes hold theirs: the user has
/// been told.
template <class Decode>
auto DecodeAccepted(const QString &file, const PictureProbe &probe, const Decode &decode)
    -> std::optional<decltype(decode(qint64()))>
{
    const DecodeAllowance allowance = ProgramDecodeMemory().Allow(probe.bytes, Budget::AskFirst);
    if (allowance.budget == Budget::BeyondMemory) {
        SayOverMemory(file, probe, allowance.available);
        return std::nullopt;
    }
    return WindowWork::Run([&decode, &probe] { return decode(probe.bytes); });
}

/// Tells the user that `file` is of `unreadLayout`, which the program does not read: nothing more to say.
DecodedPicture Unread(const QString &file, const char *unreadLayout)
{
    Module1::ShowMessageBox(UnreadLayoutMessage(QFileInfo(file).fileName(), unreadLayout), 2);
    return {{}, OpenFailure::Declined};
}

DecodedPicture Open(QWidget *parent, const QString &file, Kind kind, const OpenedPass &pass)
{
    // The steps as they are now: a piece of work reads only what it was given.
    const PictureOpenSteps steps = Steps();
    const PictureProbe probe = WindowWork::Run([&steps, &file] { return steps.probe(file); });
    if (probe.failure == OpenFailure::OtherFormat) {
        Module1::ShowMessageBox(OtherFormatMessage(QFileInfo(file).fileName(), probe.otherFormat), 2);
        return {{}, OpenFailure::Declined};
    }
    if (probe.failure == OpenFailure::UnreadLayout)
        return Unread(file, probe.unreadLayout);
    if (probe.failure != OpenFailure::None)
        return {{}, probe.failure};
    if (!MayDecode(parent, file, probe))
        return {{}, OpenFailure::Declined};
    std::optional<DecodedPicture> accepted = DecodeAccepted(
        file, probe, [&steps, &file, kind, &pass](qint64 allowed) { return Decode(steps, file, allowed, kind, pass); });
    if (!accepted)
        return {{}, OpenFailure::Declined};
    DecodedPicture decoded = std::move(*accepted);
    if (decoded.failure == OpenFailure::UnreadLayout)
        return Unread(file, decoded.unreadLayout);
    if (decoded.failure == OpenFailure::OverMemory) {
        SayOverMemory(file, probe);
        return {{}, OpenFailure::Declined};
    }
    return decoded;
}

} // namespace

PictureOpenSteps SetPictureOpenSteps(PictureOpenSteps steps)
{
    return std::exchange(Steps(), std::move(steps));
}

bool MayDecode(QWidget *parent, const QString &file, const PictureProbe &probe)
{
    const QString name = QFileInfo(file).fileName();
    const qint64 available = ProgramDecodeMemory().Room();
    switch (BudgetFor(probe.bytes, available)) {
    case Budget::Within:
        return true;
    case Budget::AskFirst:
        return Ui().question(parent, OverBudgetQuestion(name, probe), QStringLiteral("Open"), QString(),
                             QStringLiteral("Cancel"), 1) == UiServices::Answer::Action;
    case Budget::BeyondMemory:
        Module1::ShowMessageBox(OverMemoryMessage(name, probe, available), 2);
        return false;
    }
    return false;
}

DecodedPicture OpenPictureFile(QWidget *parent, const QString &file)
{
    return Open(parent, file, Kind::AsDecoded, {});
}

DecodedPicture OpenWorkingPicture(QWidget *parent, const QString &file, const OpenedPass &pass)
{
    return Open(parent, file, Kind::Working, pass);
}

DecodedPicture DecodeWorkingPicture(const QString &file, const OpenedPass &pass)
{
    const PictureOpenSteps steps = Steps();
    return WindowWork::Run([&steps, &file, &pass] { return Decode(steps, file, kNoMemoryBound, Kind::Working, pass); });
}

Module1::MpoViews OpenMPOFileAsked(QWidget *parent, const QString &file, const MpoPass &pass)
{
    const PictureOpenSteps steps = Steps();
    const Module1::MpoProbe probe = WindowWork::Run([&steps, &file] { return steps.probeMpo(file); });
    if (probe.probe.failure == OpenFailure::OtherFormat) {
        Module1::ShowMessageBox(OtherFormatMessage(QFileInfo(file).fileName(), probe.probe.otherFormat), 2);
        return {{}, {}, OpenFailure::Declined, probe.found};
    }
    if (probe.probe.failure != OpenFailure::None)
        return {{}, {}, probe.probe.failure, probe.found};
    if (!MayDecode(parent, file, probe.probe))
        return {{}, {}, OpenFailure::Declined, probe.found};
    std::optional<Module1::MpoViews> accepted =
        DecodeAccepted(file, probe.probe, [&steps, &file, &pass](qint64 allowed) {
            Module1::MpoViews opened = steps.openMpo(file, allowed);
            if (opened.failure == OpenFailure::None)
                RunPass(steps, pass, opened);
            return opened;
        });
    if (!accepted)
        return {{}, {}, OpenFailure::Declined, probe.found};
    Module1::MpoViews views = std::move(*accepted);
    if (views.failure == OpenFailure::OverMemory) {
        SayOverMemory(file, probe.probe);
        return {{}, {}, OpenFailure::Declined, probe.found};
    }
    return views;
}

void TellMpoFailure(const QString &file, const Module1::MpoViews &views, bool sayWhenViewsFail)
{
    const QString invalid = Module1::InvalidMpoMessage(file, views.found);
    if (views.failure == OpenFailure::Unreadable)
        Module1::ShowMessageBox(Module1::UnreadableMpoMessage(file), 2);
    else if (views.failure == OpenFailure::DoesNotDecode && !invalid.isEmpty())
        Module1::ShowMessageBox(invalid, 2);
    else if (sayWhenViewsFail && views.failure == OpenFailure::DoesNotDecode)
        Module1::ShowMessageBox(QStringLiteral("Error opening picture."), 2);
}
