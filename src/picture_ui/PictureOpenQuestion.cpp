#include "PictureOpenQuestion.h"

#include "app/Module1.h"
#include "app/UiServices.h"
#include "app_ui/WindowWork.h"

#include <QFileInfo>

#include <algorithm>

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
    const PictureProbe probe = ProbePictureFile(file);
    if (probe.failure != OpenFailure::None)
        return {{}, probe.failure};
    if (!MayDecode(parent, file, probe))
        return {{}, OpenFailure::Declined};
    return WindowWork::Run([file] { return DecodePictureFile(file); });
}

Module1::MpoViews OpenMPOFileAsked(QWidget *parent, const QString &file)
{
    const Module1::MpoProbe probe = Module1::ProbeMPOFile(file);
    if (probe.probe.failure != OpenFailure::None)
        return {{}, {}, probe.probe.failure, probe.found};
    if (!MayDecode(parent, file, probe.probe))
        return {{}, {}, OpenFailure::Declined, probe.found};
    const qint64 allowed = std::max(probe.probe.bytes, kPictureBudgetBytes);
    return WindowWork::Run([file, allowed] { return Module1::OpenMPOFile(file, allowed); });
}

void TellMpoFailure(const QString &file, const Module1::MpoViews &views, bool sayWhenViewsFail)
{
    const QString invalid = Module1::InvalidMpoMessage(file, views.found);
    if (views.failure == OpenFailure::DoesNotDecode && !invalid.isEmpty())
        Module1::ShowMessageBox(invalid, 2);
    else if (sayWhenViewsFail && views.failure == OpenFailure::DoesNotDecode)
        Module1::ShowMessageBox(QStringLiteral("Error opening picture."), 2);
}
