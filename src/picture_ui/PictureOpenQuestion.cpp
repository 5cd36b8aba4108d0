#include "PictureOpenQuestion.h"

#include "app/Module1.h"
#include "app/UiServices.h"
#include "app_ui/WindowWork.h"

#include <QFileInfo>

#include <algorithm>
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

/// The decode of an open, and the conversion its caller asked for, as one piece of work.
DecodedPicture Decode(const PictureOpenSteps &steps, const QString &file, Kind kind)
{
    DecodedPicture decoded = steps.decode(file);
    if (kind == Kind::Working && !decoded.picture.isNull())
        decoded.picture = steps.toWorkingKind(decoded.picture);
    return decoded;
}

DecodedPicture Open(QWidget *parent, const QString &file, Kind kind)
{
    // The steps as they are now: a piece of work reads only what it was given.
    const PictureOpenSteps steps = Steps();
    const PictureProbe probe = WindowWork::Run([&steps, &file] { return steps.probe(file); });
    if (probe.failure != OpenFailure::None)
        return {{}, probe.failure};
    if (!MayDecode(parent, file, probe))
        return {{}, OpenFailure::Declined};
    return WindowWork::Run([&steps, &file, kind] { return Decode(steps, file, kind); });
}

} // namespace

PictureOpenSteps SetPictureOpenSteps(PictureOpenSteps steps)
{
    return std::exchange(Steps(), std::move(steps));
}

bool MayDecode(QWidget *parent, const QString &file, const PictureProbe &probe)
{
    const QString name = QFileInfo(file).fileName();
    const qint64 available = AvailableMemory();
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
    return Open(parent, file, Kind::AsDecoded);
}

DecodedPicture OpenWorkingPicture(QWidget *parent, const QString &file)
{
    return Open(parent, file, Kind::Working);
}

DecodedPicture DecodeWorkingPicture(const QString &file)
{
    const PictureOpenSteps steps = Steps();
    return WindowWork::Run([&steps, &file] { return Decode(steps, file, Kind::Working); });
}

Module1::MpoViews OpenMPOFileAsked(QWidget *parent, const QString &file)
{
    const PictureOpenSteps steps = Steps();
    const Module1::MpoProbe probe = WindowWork::Run([&steps, &file] { return steps.probeMpo(file); });
    if (probe.probe.failure != OpenFailure::None)
        return {{}, {}, probe.probe.failure, probe.found};
    if (!MayDecode(parent, file, probe.probe))
        return {{}, {}, OpenFailure::Declined, probe.found};
    const qint64 allowed = std::max(probe.probe.bytes, kPictureBudgetBytes);
    return WindowWork::Run([&steps, &file, allowed] { return steps.openMpo(file, allowed); });
}

void TellMpoFailure(const QString &file, const Module1::MpoViews &views, bool sayWhenViewsFail)
{
    const QString invalid = Module1::InvalidMpoMessage(file, views.found);
    if (views.failure == OpenFailure::DoesNotDecode && !invalid.isEmpty())
        Module1::ShowMessageBox(invalid, 2);
    else if (sayWhenViewsFail && views.failure == OpenFailure::DoesNotDecode)
        Module1::ShowMessageBox(QStringLiteral("Error opening picture."), 2);
}
